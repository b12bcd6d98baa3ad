// Qt's own file dialog as the program shows it: the answer, and the finished dialog kept out of
// the way of what the answer does (Qt's dialog writes its settings to disk as it goes), deleted
// when the next one opens or with the window it belongs to.
#include "components/application/DialogHost.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <memory>

namespace {

// Answers the next file dialog with `file` once its own loop runs.
void AnswerNextDialogWith(const QString& file)
{
    QTimer::singleShot(0, [file] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr) << "no file dialog was open";
        dialog->selectFile(file);
        static_cast<QDialog*>(dialog)->accept();   // the dialog's own check of the name, as its Open button
    });
}

int FileDialogsAlive()
{
    int alive = 0;
    for (QWidget* widget : QApplication::allWidgets())
        alive += qobject_cast<QFileDialog*>(widget) != nullptr;
    return alive;
}

std::optional<FileDialogAnswer> ChooseIn(const QTemporaryDir& folder, const char* name)
{
    FileDialogRequest request;
    request.title = "Apri Lista";
    request.nameFilters = QStringList{"Files Lista Esecuzione (*.le)"};
    request.directory = folder.path();
    AnswerNextDialogWith(folder.filePath(name));
    return DialogHost::Current().ChooseFile(request);
}

TEST(QtFileDialogs, AFinishedDialogStaysUntilTheNextOpensOrItsWindowGoes)
{
    QStandardPaths::setTestModeEnabled(true);   // Qt's dialog settings go to a test folder
    QTemporaryDir first, second;
    auto owner = std::make_unique<QWidget>();
    owner->show();
    owner->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(owner.get()));

    const std::optional<FileDialogAnswer> answer = ChooseIn(first, "uno.le");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->fileName, QFile::encodeName(first.filePath("uno.le")));
    EXPECT_EQ(FileDialogsAlive(), 1) << "the finished dialog is kept";
    EXPECT_FALSE(QApplication::activeModalWidget());

    // Straight after the answer, before the window system has made the window active again,
    // the hidden dialog may still be the active window: the next one still belongs to the window.
    ASSERT_TRUE(ChooseIn(second, "due.le"));
    EXPECT_EQ(FileDialogsAlive(), 1) << "the one before went when this one opened";
    // What Qt's dialog would remember between runs (its last folder) was written nowhere.
    EXPECT_EQ(QSettings(QSettings::UserScope, "QtProject").value("FileDialog/lastVisited").toString(), QString())
        << "the dialog kept a setting of its own";

    owner.reset();
    EXPECT_EQ(FileDialogsAlive(), 0) << "a kept dialog goes with its window";
    const std::optional<FileDialogAnswer> ownerless = ChooseIn(first, "tre.le");
    ASSERT_TRUE(ownerless);
    EXPECT_EQ(ownerless->fileName, QFile::encodeName(first.filePath("tre.le")));
    EXPECT_EQ(FileDialogsAlive(), 0) << "a dialog without a window to go with is not kept";
}

} // namespace
