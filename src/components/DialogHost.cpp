#include "components/DialogHost.h"

#include "components/Events.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <memory>

namespace {

void CentreOnScreen(QWidget& box)
{
    box.adjustSize();
    if (QScreen* screen = QGuiApplication::primaryScreen())
        box.move(screen->geometry().center() - box.rect().center());
}

class QtDialogHost final : public DialogHost {
public:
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

    // The last file dialog, deleted when the next one opens or with its window: Qt's dialog
    // writes its settings as it goes, syncing them to disk twice, which would otherwise hold
    // back what the answer does (a list loaded and painted) by as long.
    QPointer<QFileDialog> finished;
};

DialogHost* installed = nullptr;

} // namespace

DialogHost& DialogHost::Current()
{
    static QtDialogHost qtHost;
    return installed ? *installed : qtHost;
}

void DialogHost::Install(DialogHost* host)
{
    installed = host;
}
