// Saving and loading ".le" list files from the main window.
#include "WindowFixture.h"

#include <QApplication>
#include <QTemporaryDir>
#include <fstream>
#include <sstream>

namespace {

// Reading in binary keeps the "\r\n" line ends and bytes such as \xe9 exactly as they were
// written. A file that cannot be opened gives an empty string, the same as an empty file.
std::string FileBytes(const QString& path)
{
    std::ifstream in(path.toStdString(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

class ListFiles : public WindowFixture {
protected:
    // The dialogs are answered with a file name in its encoded bytes, while the checks use the
    // QString path from the same folder.
    QByteArray PathIn(const char* name) const { return QFile::encodeName(folder.filePath(name)); }
    // The folder starts empty for each test, and it is deleted with its contents when the fixture
    // goes.
    QTemporaryDir folder;
};

TEST_F(ListFiles, SaveThenLoadAppendsTheSavedEntriesAfterTheList)
{
    FillList({"/a.avi", "/b\xe9.mov"}, 1);
    // The answer has to be queued before the click, because the click itself asks for the file
    // name. This one has no suffix, yet the file checked below is "lista.le": saving adds it.
    dialogs.AnswerNext(PathIn("lista"));
    Click(form->SpeedButton10);
    EXPECT_EQ(FileBytes(folder.filePath("lista.le")), "/a.avi\r\n/b\xe9.mov\r\n");

    // With four entries after the load, a counter written anew would no longer read 2/2, so the
    // unchanged caption shows that loading leaves it alone.
    form->Label1->SetCaption("  Clip 2/2");
    dialogs.AnswerNext(PathIn("lista.le"));
    Click(form->SpeedButton2);

    EXPECT_EQ(form->Lista->Entries(), (std::vector<std::string>{"/a.avi", "/b\xe9.mov", "/a.avi", "/b\xe9.mov"}));
    EXPECT_EQ(form->Lista->ItemIndex(), 1) << "loading does not set the current entry";
    EXPECT_EQ(form->Label1->Caption(), "  Clip 2/2");
    EXPECT_TRUE(dialogs.errorBoxes.empty());
    // Stops the test here if a request is missing, since the lines below index both.
    ASSERT_EQ(dialogs.fileRequests.size(), 2u);
    EXPECT_EQ(dialogs.fileRequests[0].title, "Salva");
    EXPECT_EQ(dialogs.fileRequests[0].nameFilters, QStringList{"Lista Esecuzione (*.le)"});
    EXPECT_EQ(dialogs.fileRequests[0].kind, FileDialogRequest::Kind::Save);
    EXPECT_EQ(dialogs.fileRequests[1].title, "Apri Lista");
    EXPECT_EQ(dialogs.fileRequests[1].nameFilters, QStringList{"Files Lista Esecuzione (*.le)"});
}

// A big list is shown from the file's bytes where the kernel keeps them, and the file is held
// until they are the list's own: a save over that same file, straight after the load, still
// writes it.
TEST_F(ListFiles, ABigListSavedOverTheFileItCameFromStraightAfterTheLoad)
{
    std::string bytes;
    for (int i = 0; i < 1000000; ++i)
        bytes += "/v/" + std::to_string(i) + ".avi\r\n";
    // The unnamed stream is destroyed at the end of this statement, so the file is complete and
    // closed before the load opens it.
    std::ofstream(folder.filePath("grande.le").toStdString(), std::ios::binary) << bytes;
    dialogs.AnswerNext(PathIn("grande.le"));
    Click(form->SpeedButton2);
    ASSERT_EQ(form->Lista->Count(), 1000000);
    dialogs.AnswerNext(PathIn("grande.le"));
    Click(form->SpeedButton10);
    EXPECT_TRUE(dialogs.errorBoxes.empty());
    EXPECT_EQ(FileBytes(folder.filePath("grande.le")), bytes);
    // Read after the save has rewritten the file, so the last entry must have outlived the bytes
    // it was loaded from.
    EXPECT_EQ(form->Lista->Entry(999999), "/v/999999.avi");
}

TEST_F(ListFiles, ChoosingAnExistingListReplacesItWithoutAnotherSuffix)
{
    FillList({"/new.avi"});
    std::ofstream(folder.filePath("lista.le").toStdString()) << "/old.avi\r\n";
    dialogs.AnswerNext(PathIn("lista.le"));
    Click(form->SpeedButton10);
    // The comparison covers the whole file, so an old entry left before or after the new one would
    // show.
    EXPECT_EQ(FileBytes(folder.filePath("lista.le")), "/new.avi\r\n");
    EXPECT_FALSE(QFile::exists(folder.filePath("lista.le.le")));
}

TEST_F(ListFiles, CancelledDialogsWriteNothingAndChangeNothing)
{
    FillList({"/a.avi"});
    // Two cancels are queued because two dialogs follow, first the save and then the load.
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
    // The link leads to a source of bytes that never ends. Without it the third request would only
    // repeat the missing file case.
    ASSERT_TRUE(QFile::link("/dev/zero", folder.filePath("endless.le")));
    dialogs.AnswerNext(PathIn("missing"));
    Click(form->SpeedButton2);
    dialogs.AnswerNext(PathIn("no-such-folder/lista"));
    Click(form->SpeedButton10);
    dialogs.AnswerNext(PathIn("endless.le")); // read at once as no list, not without end
    Click(form->SpeedButton2);

    // The boxes come in the order of the clicks: the missing file, the missing folder, the endless
    // file.
    ASSERT_EQ(dialogs.errorBoxes.size(), 3u);
    EXPECT_EQ(dialogs.errorBoxes[0].text, "File not found.");
    EXPECT_EQ(dialogs.errorBoxes[1].text, "Invalid filename.");
    EXPECT_EQ(dialogs.errorBoxes[1].caption, "Sequora");
    EXPECT_EQ(dialogs.errorBoxes[2].text, "File access denied.");
    EXPECT_EQ(form->Lista->Entries(), std::vector<std::string>{"/a.avi"});
}

// Writes down the cursor over the program at each paint of the list.
class PaintWatch : public QObject {
public:
    // Qt drops an event filter when the filter object is destroyed, so a watch can end with its
    // scope while the list lives on.
    explicit PaintWatch(QWidget* painted) { painted->installEventFilter(this); }
    std::vector<bool> busyAtPaint;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // The filter runs before the widget handles the event, so the entry tells whether the busy
        // cursor was set as the paint began.
        if (event->type() == QEvent::Paint)
            busyAtPaint.push_back(QApplication::overrideCursor() != nullptr);
        // Returning true would swallow the event and the list would never paint.
        return false;
    }
};

TEST_F(ListFiles, LoadingShowsTheBusyCursorFromTheAnswerUntilTheListIsPainted)
{
    std::ofstream(folder.filePath("lista.le").toStdString()) << "/a.avi\r\n/b.avi\r\n";
    {
        // The window's first paints go by before the watch starts: a repaint asked for now
        // takes in whatever was pending.
        PaintWatch settled(form->Lista->viewport());
        form->Lista->viewport()->update();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !settled.busyAtPaint.empty(); }, 5000));
    }
    std::vector<bool> busyWhileAppending;
    QObject::connect(form->Lista->model(), &QAbstractItemModel::rowsInserted, form.get(),
                     [&] { busyWhileAppending.push_back(QApplication::overrideCursor() != nullptr); });
    // Starts only after the pending paints are through, so the first entry recorded belongs to the
    // load.
    PaintWatch paints(form->Lista->viewport());

    dialogs.AnswerNext(PathIn("lista.le"));
    Click(form->SpeedButton2);
    // A single true means that both entries arrived in one insertion, with the cursor already
    // busy.
    EXPECT_EQ(busyWhileAppending, std::vector<bool>{true});
    ASSERT_NE(QApplication::overrideCursor(), nullptr) << "the list has not painted yet";
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);

    // Runs the event loop while it waits, which lets the paint happen and the cursor go back.
    QTRY_VERIFY(QApplication::overrideCursor() == nullptr);
    ASSERT_FALSE(paints.busyAtPaint.empty());
    // Only the first paint counts; later ones may come after the cursor has been given back.
    EXPECT_TRUE(paints.busyAtPaint.front()) << "the list painted the new entries under the busy cursor";
}

TEST_F(ListFiles, AFailedLoadOrAHiddenListGivesTheCursorBack)
{
    // A failed load adds no rows, so giving the cursor back cannot depend on new entries being
    // painted.
    dialogs.AnswerNext(PathIn("missing"));
    Click(form->SpeedButton2);
    QTRY_VERIFY(QApplication::overrideCursor() == nullptr);

    std::ofstream(folder.filePath("lista.le").toStdString()) << "/a.avi\r\n";
    form->ChangeVisibClick(nullptr);
    ASSERT_FALSE(form->Lista->isVisible());
    dialogs.AnswerNext(PathIn("lista.le"));
    Click(form->SpeedButton2);
    // Checked without waiting: a hidden list gets no paint event, so the cursor must be back by
    // the time the click returns.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(form->Lista->Count(), 1);
}

} // namespace
