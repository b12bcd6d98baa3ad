// Saving and loading ".le" list files from the main window.
#include "WindowFixture.h"

#include <QTemporaryDir>
#include <fstream>
#include <sstream>

namespace {

std::string FileBytes(const QString& path)
{
    std::ifstream in(path.toStdString(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

class ListFiles : public WindowFixture {
protected:
    QByteArray PathIn(const char* name) const { return QFile::encodeName(folder.filePath(name)); }
    QTemporaryDir folder;
};

TEST_F(ListFiles, SaveThenLoadAppendsTheSavedEntriesAfterTheList)
{
    FillList({"/a.avi", "/b\xe9.mov"}, 1);
    dialogs.AnswerNext(PathIn("lista"));
    Click(form->SpeedButton10);
    EXPECT_EQ(FileBytes(folder.filePath("lista.le")), "/a.avi\r\n/b\xe9.mov\r\n");

    form->Label1->SetCaption("  Clip 2/2");
    dialogs.AnswerNext(PathIn("lista.le"));
    Click(form->SpeedButton2);

    EXPECT_EQ(form->Lista->Entries(), (std::vector<std::string>{"/a.avi", "/b\xe9.mov", "/a.avi", "/b\xe9.mov"}));
    EXPECT_EQ(form->Lista->ItemIndex(), 1) << "loading does not set the current entry";
    EXPECT_EQ(form->Label1->Caption(), "  Clip 2/2");
    EXPECT_TRUE(dialogs.errorBoxes.empty());
    ASSERT_EQ(dialogs.fileRequests.size(), 2u);
    EXPECT_EQ(dialogs.fileRequests[0].title, "Salva");
    EXPECT_EQ(dialogs.fileRequests[0].nameFilters, QStringList{"Lista Esecuzione (*.le)"});
    EXPECT_EQ(dialogs.fileRequests[0].kind, FileDialogRequest::Kind::Save);
    EXPECT_EQ(dialogs.fileRequests[1].title, "Apri Lista");
    EXPECT_EQ(dialogs.fileRequests[1].nameFilters, QStringList{"Files Lista Esecuzione (*.le)"});
}

TEST_F(ListFiles, ChoosingAnExistingListReplacesItWithoutAnotherSuffix)
{
    FillList({"/new.avi"});
    std::ofstream(folder.filePath("lista.le").toStdString()) << "/old.avi\r\n";
    dialogs.AnswerNext(PathIn("lista.le"));
    Click(form->SpeedButton10);
    EXPECT_EQ(FileBytes(folder.filePath("lista.le")), "/new.avi\r\n");
    EXPECT_FALSE(QFile::exists(folder.filePath("lista.le.le")));
}

TEST_F(ListFiles, CancelledDialogsWriteNothingAndChangeNothing)
{
    FillList({"/a.avi"});
    dialogs.CancelNext();
    dialogs.CancelNext();
    Click(form->SpeedButton10);
    Click(form->SpeedButton2);
    EXPECT_EQ(form->Lista->Entries(), std::vector<std::string>{"/a.avi"});
    EXPECT_TRUE(QDir(folder.path()).isEmpty());
    EXPECT_TRUE(dialogs.errorBoxes.empty());
}

TEST_F(ListFiles, FailuresShowTheirIoErrorAndLeaveTheListAsItWas)
{
    FillList({"/a.avi"});
    ASSERT_TRUE(QFile::link("/dev/zero", folder.filePath("endless.le")));
    dialogs.AnswerNext(PathIn("missing"));
    Click(form->SpeedButton2);
    dialogs.AnswerNext(PathIn("no-such-folder/lista"));
    Click(form->SpeedButton10);
    dialogs.AnswerNext(PathIn("endless.le")); // read at once as no list, not without end
    Click(form->SpeedButton2);

    ASSERT_EQ(dialogs.errorBoxes.size(), 3u);
    EXPECT_EQ(dialogs.errorBoxes[0].text, "File not found.");
    EXPECT_EQ(dialogs.errorBoxes[1].text, "Invalid filename.");
    EXPECT_EQ(dialogs.errorBoxes[1].caption, "Sequora");
    EXPECT_EQ(dialogs.errorBoxes[2].text, "File access denied.");
    EXPECT_EQ(form->Lista->Entries(), std::vector<std::string>{"/a.avi"});
}

} // namespace
