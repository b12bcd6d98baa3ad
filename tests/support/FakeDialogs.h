#pragma once
// A dialog host for tests: answers file dialogs from a queue and records every box shown.

#include "components/application/DialogHost.h"

#include <deque>
#include <ostream>
#include <vector>

// Readable QStrings in test failures.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

class FakeDialogs final : public DialogHost {
public:
    FakeDialogs() { DialogHost::Install(this); }
    ~FakeDialogs() override { DialogHost::Install(nullptr); }

    // The next file dialog answers with this path, or is cancelled.
    void AnswerNext(const QByteArray& path) { answers.push_back({false, path}); }
    void CancelNext() { answers.push_back({true, {}}); }

    std::optional<FileDialogAnswer> ChooseFile(const FileDialogRequest& request) override;
    void ShowErrorBox(const QString& caption, const QString& text) override;
    void ShowErrorMessage(const QString& title, const QString& text) override;

    // Dialogs and boxes stay open this long, running their own loop as the real ones do.
    int openForMs = 0;

    struct Box {
        QString caption;
        QString text;
        bool openedInAWait = false;   // a device was waiting for its engine when it opened
    };
    std::vector<FileDialogRequest> fileRequests;
    std::vector<Box> errorBoxes;      // the application's default error box
    std::vector<Box> errorMessages;   // message dialogs of the error kind

private:
    struct Answer {
        bool cancel;
        QByteArray path;
    };
    std::deque<Answer> answers;
};
