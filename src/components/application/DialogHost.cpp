#include "components/application/DialogHost.h"

#include "components/application/Application.h"
#include "components/application/Events.h"

#include <QAbstractFileIconProvider>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QIcon>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <memory>

namespace {

// The icons and type names of the files a dialog lists, from their names alone. Qt's own
// provider asks the file's content when its name does not tell (the MIME sniffing): a file
// on a share that stopped answering, or one such as /proc/kmsg whose read waits for data,
// would then hold the dialog's gatherer or the window thread itself for good.
class IconsByName final : public QAbstractFileIconProvider {
public:
    IconsByName() { setOptions(DontUseCustomDirectoryIcons); }
    QIcon icon(IconType type) const override { return QAbstractFileIconProvider::icon(type); }
    QIcon icon(const QFileInfo& info) const override
    {
        if (info.isDir())
            return icon(Folder);
        const QMimeType mime = MimeByName(info);
        QIcon found = QIcon::fromTheme(mime.iconName());
        if (found.isNull())
            found = QIcon::fromTheme(mime.genericIconName());
        return found.isNull() ? icon(File) : found;
    }
    QString type(const QFileInfo& info) const override
    {
        if (info.isDir())
            return QAbstractFileIconProvider::type(info);   // a folder's name says nothing of it
        return MimeByName(info).comment();
    }

private:
    QMimeType MimeByName(const QFileInfo& info) const
    {
        return mimes.mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
    }
    QMimeDatabase mimes;
};

void CentreOnScreen(QWidget& box)
{
    box.adjustSize();
    if (QScreen* screen = QGuiApplication::primaryScreen())
        box.move(screen->geometry().center() - box.rect().center());
}

class QtDialogHost final : public DialogHost {
public:
    // Qt's file dialog keeps its history and last folder in the user's settings of Qt
    // (~/.config/QtProject.conf). The program's dialogs remember their last name for the run
    // only, as the dialogs themselves do: the settings Qt writes for all its programs are
    // pointed where nothing can be written, so the dialogs neither read nor write them.
    QtDialogHost()
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, "/dev/null");
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, "/dev/null");
    }

    std::optional<FileDialogAnswer> ChooseFile(const FileDialogRequest& request) override
    {
        QWidget* const owner = Owner();
        delete finished;
        auto owned = std::make_unique<QFileDialog>(owner, request.title, request.directory);
        QFileDialog& dialog = *owned;
        dialog.setAcceptMode(request.kind == FileDialogRequest::Kind::Save ? QFileDialog::AcceptSave
                                                                          : QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::AnyFile);
        // Qt's own dialog everywhere, so that the rules below hold on every desktop: no
        // overwrite question, no extension added, no existence check, and name filters that
        // ignore letter case (the file model's default).
        dialog.setOptions(QFileDialog::DontConfirmOverwrite | QFileDialog::DontUseNativeDialog);
        dialog.setIconProvider(&iconsByName);
        dialog.setNameFilters(request.nameFilters);
        if (request.filterIndex >= 0 && request.filterIndex < request.nameFilters.size())
            dialog.selectNameFilter(request.nameFilters.at(request.filterIndex));
        if (!request.fileName.isEmpty())
            dialog.selectFile(QFile::decodeName(request.fileName));
        dialog.setSizeGripEnabled(true);
        const TModalScope modal;
        const int answer = dialog.exec();
        // The name field's list of completions opens in its own time, once the folder's
        // names have come in, and may still be open after the answer: as a popup it holds the
        // pointer, and would swallow the user's next click to close itself.
        for (QWidget* popup; (popup = QApplication::activePopupWidget()) && popup->close();) {
        }
        std::optional<FileDialogAnswer> chosen;
        if (answer == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            chosen = FileDialogAnswer{QFile::encodeName(dialog.selectedFiles().first()),
                                      static_cast<int>(request.nameFilters.indexOf(dialog.selectedNameFilter()))};
        if (dialog.parent())
            finished = owned.release();   // its owner deletes it at the latest
        return chosen;
    }

    void ShowErrorBox(const QString& caption, const QString& text) override
    {
        QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok, Owner());
        const TModalScope modal;
        box.exec();
    }

    void ShowErrorMessage(const QString& title, const QString& text) override
    {
        QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::NoButton);
        QPushButton* ok = box.addButton("OK", QMessageBox::AcceptRole);
        box.setDefaultButton(ok);
        box.setEscapeButton(ok);
        CentreOnScreen(box);
        const TModalScope modal;
        box.exec();
    }

private:
    // The active window, which a box belongs to. A finished dialog, hidden, may still be the
    // active one until the window system has made another active: its window stands in for it.
    QWidget* Owner() const
    {
        QWidget* const active = QApplication::activeWindow();
        return active && active == finished ? finished->parentWidget() : active;
    }

    // The last file dialog, deleted when the next one opens or with its window.
    QPointer<QFileDialog> finished;
    IconsByName iconsByName;
};

} // namespace

std::unique_ptr<DialogHost> DialogHost::MakeQtDialogs()
{
    return std::make_unique<QtDialogHost>();
}

DialogHost& DialogHost::Current()
{
    if (Application)
        return Application->Dialogs();
    static QtDialogHost outsideTheApplication;   // Qt's, as the application object ends
    return outsideTheApplication;
}

void DialogHost::Install(DialogHost* host)
{
    if (Application)
        Application->SetDialogs(host);
}
