#pragma once
// The seam through which every modal box and file dialog of the program is shown. The program
// uses Qt's dialogs; tests install a host that answers without a screen.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class QWidget;

struct FileDialogRequest {
    enum class Kind { Open, Save };
    Kind kind = Kind::Open;
    QString title;
    QStringList nameFilters;   // Qt's form: "AVI Files (*.avi)"
    int filterIndex = 0;       // preselected filter
    QByteArray fileName;       // the name chosen last, as bytes
    QString directory;         // the folder chosen last
};

struct FileDialogAnswer {
    QByteArray fileName;       // full path, bytes as the file system gives them
    int filterIndex = 0;
};

class DialogHost {
public:
    virtual ~DialogHost() = default;

    // A file dialog; no answer when the user cancels.
    virtual std::optional<FileDialogAnswer> ChooseFile(const FileDialogRequest& request) = 0;
    // The application's default error box: caption, error icon, one OK button.
    virtual void ShowErrorBox(const QString& caption, const QString& text) = 0;
    // A modal message of the error kind, centred on the screen, one OK button.
    virtual void ShowErrorMessage(const QString& title, const QString& text) = 0;

    // The host in use; Qt's dialogs unless a test installed another.
    static DialogHost& Current();
    // Installs a host (not owned); null brings back Qt's dialogs.
    static void Install(DialogHost* host);
    // Qt's dialogs, which the application object keeps.
    static std::unique_ptr<DialogHost> MakeQtDialogs();
};
