#include "components/DialogHost.h"

#include "components/Events.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

namespace {

QWidget* ActiveOwner()
{
    return QApplication::activeWindow();
}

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
        QFileDialog dialog(ActiveOwner(), request.title, request.directory);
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
        if (answer != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        return FileDialogAnswer{QFile::encodeName(dialog.selectedFiles().first()),
                                static_cast<int>(request.nameFilters.indexOf(dialog.selectedNameFilter()))};
    }

    void ShowErrorBox(const QString& caption, const QString& text) override
    {
        QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok, ActiveOwner());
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
