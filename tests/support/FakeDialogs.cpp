/*
 * Records each request or box first, then keeps it open for openForMs, so code run by the nested
 * loop already finds it in the lists. File dialogs then take the queued answers in order.
 */
#include "components/application/EventDoorProbe.h"
#include "FakeDialogs.h"

#include "components/application/Events.h"

#include <QEventLoop>
#include <QTimer>
#include <stdexcept>

namespace {

// What a modal dialog does while the user reads it: its own loop runs.
void StayOpen(int ms)
{
    // At 0 no loop runs, so no events are handled in between.
    if (ms <= 0)
        return;
    const TModalScope modal;
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

std::optional<FileDialogAnswer> FakeDialogs::ChooseFile(const FileDialogRequest& request)
{
    fileRequests.push_back(request);
    StayOpen(openForMs);
    // Looked at after the loop, so an answer queued while the dialog is open still counts.
    if (answers.empty())
        throw std::logic_error("a file dialog opened that the test did not expect");
    const Answer answer = answers.front();
    answers.pop_front();
    if (answer.cancel)
        return std::nullopt;
    return FileDialogAnswer{answer.path, request.filterIndex};
}

void FakeDialogs::ShowErrorBox(const QString& caption, const QString& text)
{
    errorBoxes.push_back({caption, text, EventDoorProbe::Waiting()});
    StayOpen(openForMs);
}

void FakeDialogs::ShowErrorMessage(const QString& title, const QString& text)
{
    errorMessages.push_back({title, text, EventDoorProbe::Waiting()});
    StayOpen(openForMs);
}
