// Files from the desktop: handed over at start-up, dropped on the play list, and the folder the
// file dialogs open in.
#include "WindowFixture.h"

#include <QDir>
#include <QDropEvent>
#include <QMimeData>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <fstream>

namespace {

using Entries = std::vector<std::string>;

class DesktopFiles : public WindowFixture {
protected:
    // The folder's path is turned into the bytes the file system uses, and the name is added as it
    // stands, so paths compare byte for byte with the list's entries.
    std::string PathIn(const std::string& name) const
    {
        return QFile::encodeName(folder.path()).toStdString() + "/" + name;
    }

    // A list file in the test folder holding the given entries.
    std::string WriteList(const std::string& name, const Entries& entries) const
    {
        // Binary mode writes the line ends and bytes such as E9 exactly as given. The stream
        // closes when the function returns, so the file is complete before anyone loads it.
        std::ofstream out(PathIn(name), std::ios::binary);
        for (const std::string& entry : entries)
            out << entry << "\r\n";
        return PathIn(name);
    }

    // A clip in the test folder that the fake device can play.
    std::string Clip(const std::string& name) const
    {
        Media().AddClip(PathIn(name), {});
        return PathIn(name);
    }

    // Made anew for each test and removed with its contents afterwards, so files of one test can't
    // turn up in another.
    QTemporaryDir folder;
};

// --- Start-up --------------------------------------------------------------------------------

TEST_F(DesktopFiles, StartupLoadsTheListAppendsTheClipsAndPlaysTheFirstClip)
{
    // The byte E9 on its own is not valid UTF-8. It has to come through loading unchanged, which a
    // conversion to text and back would not ensure.
    const std::string list = WriteList("start.le", {"/v/a.avi", "/v/b\xe9.mov"});
    const std::string first = Clip("first.avi");
    const std::string second = Clip("second.avi");

    form->OpenStartupFiles({list, first, second});

    EXPECT_EQ(form->Lista->Entries(), (Entries{"/v/a.avi", "/v/b\xe9.mov", first, second}));
    // The list file fills places 0 and 1, so the first clip handed over sits at 2. The label
    // counts from one and shows 3 of 4.
    EXPECT_EQ(form->Lista->ItemIndex(), 2);
    EXPECT_EQ(Media().OpenName(), first);
    EXPECT_TRUE(Media().IsRunning());
    EXPECT_EQ(form->Label1->Caption(), "  Clip 3/4");
    EXPECT_TRUE(dialogs.errorBoxes.empty());
}

TEST_F(DesktopFiles, StartupTakesTheFilesInTheOrderHandedOver)
{
    const std::string first = Clip("first.avi");
    // The ending in capitals still marks a list: its entry is added, not the file's own name.
    const std::string list = WriteList("UPPER.LE", {"/v/a.avi"});
    const std::string second = Clip("second.avi");

    form->OpenStartupFiles({first, list, second});

    // The list's entry stands between the two clips, where the list was handed over. The clip
    // played is at place 0, hence 1 of 3 in the label.
    EXPECT_EQ(form->Lista->Entries(), (Entries{first, "/v/a.avi", second}));
    EXPECT_EQ(form->Lista->ItemIndex(), 0);
    EXPECT_EQ(Media().OpenName(), first);
    EXPECT_EQ(form->Label1->Caption(), "  Clip 1/3");
}

TEST_F(DesktopFiles, StartupWithListsOnlyOrNothingPlaysNothing)
{
    form->OpenStartupFiles({});
    EXPECT_EQ(form->Lista->Count(), 0);
    EXPECT_EQ(form->Label1->Caption(), "");

    // The same form as above; handing over nothing left it empty, so the two entries can only come
    // from this list.
    form->OpenStartupFiles({WriteList("one.le", {"/v/a.avi", "/v/b.avi"})});
    EXPECT_EQ(form->Lista->Entries(), (Entries{"/v/a.avi", "/v/b.avi"}));
    EXPECT_EQ(Media().opens, 0);
    EXPECT_EQ(form->Label1->Caption(), "");
}

TEST_F(DesktopFiles, StartupListErrorShowsTheLoadCommandsBoxAndTheRestIsStillTaken)
{
    const std::string missing = PathIn("missing.le");
    // The answer is queued before the click because the dialog asks for it while the click is
    // being handled.
    dialogs.AnswerNext(QByteArray::fromStdString(missing));
    Click(form->SpeedButton2);
    ASSERT_EQ(dialogs.errorBoxes.size(), 1u);
    // A copy, not a reference: the second error makes the vector grow, which may move its
    // elements. It serves as the pattern, so the box's wording need not be repeated here.
    const FakeDialogs::Box loadCommandBox = dialogs.errorBoxes[0];

    const std::string clip = Clip("clip.avi");
    form->OpenStartupFiles({missing, clip});

    ASSERT_EQ(dialogs.errorBoxes.size(), 2u);
    EXPECT_EQ(dialogs.errorBoxes[1].caption, loadCommandBox.caption);
    EXPECT_EQ(dialogs.errorBoxes[1].text, loadCommandBox.text);
    EXPECT_EQ(form->Lista->Entries(), (Entries{clip}));
    EXPECT_EQ(Media().OpenName(), clip);
}

// The user handed the file over to see it: its failure shows in the error box, as it does for
// "Apri File Video", and the files stay in the list.
TEST_F(DesktopFiles, StartupClipThatCannotOpenShowsItsErrorAndStaysInTheList)
{
    const std::string broken = PathIn("broken.avi");
    Media().AddUnopenable(broken, "\"" + broken + "\": unrecognized file format");

    // The failed opening leaves OpenStartupFiles as an exception. EventDoor::Run turns it into the
    // error box and returns false.
    EXPECT_FALSE(EventDoor::Run([&] { form->OpenStartupFiles({broken, Clip("later.avi")}); }));

    ASSERT_EQ(dialogs.errorBoxes.size(), 1u);
    // The device's message has no final full stop; the box's text has one added.
    EXPECT_EQ(dialogs.errorBoxes[0].text.toStdString(), "\"" + broken + "\": unrecognized file format.");
    EXPECT_FALSE(Media().IsOpen());
    EXPECT_EQ(form->Lista->ItemIndex(), 0);
    // Both files are in the list although opening the first one failed, and the later clip is not
    // opened in its place.
    EXPECT_EQ(form->Lista->Count(), 2);
    EXPECT_EQ(form->Label1->Caption(), "  Clip 1/2");
}

TEST_F(DesktopFiles, StartupNamesRelativeToTheWorkingFolderBecomeFullPaths)
{
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(folder.path()));
    // Only the names matter here. Run keeps an error from opening these files from leaving the
    // test before the working folder, which the whole process shares, is put back.
    EventDoor::Run([&] { form->OpenStartupFiles({"here.avi", "sub/there.avi"}); });
    QDir::setCurrent(before);

    // The temporary folder may be reached through a symbolic link, while the working folder is
    // reported with links resolved, so the expected paths need the canonical form.
    const std::string cwd = QFile::encodeName(QDir(folder.path()).canonicalPath()).toStdString();
    EXPECT_EQ(form->Lista->Entries(), (Entries{cwd + "/here.avi", cwd + "/sub/there.avi"}));
}

// --- Drops on the play list ------------------------------------------------------------------

// Sends a whole drag over the list, as a file manager's drop arrives: enter, move, drop.
// Returns the drop event's accepted action, or IgnoreAction when the list refused it.
Qt::DropAction DropOn(TTextListBox* list, const QByteArray& uriList, Qt::DropActions offered,
                      Qt::DropAction proposed)
{
    QMimeData data;
    data.setData("text/uri-list", uriList);
    // A scrolling widget gets its drag events on the viewport, not on its outer frame.
    QWidget* target = list->viewport();
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, offered, &data, Qt::LeftButton, Qt::NoModifier);
    // Each event starts with the proposed action already set, so a different action at the end
    // shows that the list changed it.
    enter.setDropAction(proposed);
    QApplication::sendEvent(target, &enter);
    QDragMoveEvent move(at, offered, &data, Qt::LeftButton, Qt::NoModifier);
    move.setDropAction(proposed);
    QApplication::sendEvent(target, &move);
    QDropEvent drop(QPointF(at), offered, &data, Qt::LeftButton, Qt::NoModifier);
    drop.setDropAction(proposed);
    QApplication::sendEvent(target, &drop);
    // All three events are sent even if an earlier one is refused, so the drop counts as taken
    // only when each of them was accepted.
    const bool taken = enter.isAccepted() && move.isAccepted() && drop.isAccepted();
    return taken ? drop.dropAction() : Qt::IgnoreAction;
}

// Writes the form that a file manager hands over: percent-encoded file URIs, each ended by a
// carriage return and line feed.
QByteArray UriList(const std::vector<std::string>& paths)
{
    QByteArray list;
    for (const std::string& path : paths)
        list += QUrl::fromLocalFile(QFile::decodeName(QByteArray::fromStdString(path))).toEncoded() + "\r\n";
    return list;
}

TEST_F(DesktopFiles, DroppedListIsLoadedAndDroppedClipsAppendedInOrderWithoutPlaying)
{
    FillList({"/v/old.avi"});
    const std::string list = WriteList("dropped.le", {"/v/a.avi", "/v/b.avi"});
    const std::string first = Clip("first.avi");
    const std::string second = Clip("second.avi");

    const Qt::DropAction action =
        DropOn(form->Lista, UriList({first, list, second}), Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);

    // The move was both offered and proposed, so the list has to change it to a copy. After an
    // accepted move the source could remove the files.
    EXPECT_EQ(action, Qt::CopyAction) << "a drop never asks the file manager to move the files";
    EXPECT_EQ(form->Lista->Entries(), (Entries{"/v/old.avi", first, "/v/a.avi", "/v/b.avi", second}));
    // Place 0 is the entry that was there before the drop; none of the dropped files becomes the
    // current one.
    EXPECT_EQ(form->Lista->ItemIndex(), 0);
    EXPECT_EQ(Media().opens, 0);
    EXPECT_TRUE(dialogs.errorBoxes.empty());
}

TEST_F(DesktopFiles, DroppedNamesKeepTheirBytesAndOnlyLocalFilesAreTaken)
{
    // Four lines give two entries: the comment and the web address are passed over, %E9 and %20
    // become the single bytes E9 and space, and localhost counts as this machine.
    const QByteArray uriList = "# dragged from a file manager\r\n"
                               "file:///v/b%E9%20c.avi\r\n"
                               "https://example.org/clip.avi\r\n"
                               "file://localhost/v/d.mov\r\n";
    EXPECT_EQ(DropOn(form->Lista, uriList, Qt::CopyAction, Qt::CopyAction), Qt::CopyAction);
    EXPECT_EQ(form->Lista->Entries(), (Entries{"/v/b\xe9 c.avi", "/v/d.mov"}));
}

TEST_F(DesktopFiles, DropsTheListCannotTakeAreRefused)
{
    struct Case {
        const char* what;
        QByteArray uriList;
        Qt::DropActions offered;
    };
    // Each row is refused for one reason. The second has a good file, but the list only copies and
    // the source offers only a move.
    const Case cases[] = {
        {"no local file", "https://example.org/clip.avi\r\n", Qt::CopyAction},
        {"only a move offered", "file:///v/a.avi\r\n", Qt::MoveAction},
        {"no URI at all", "", Qt::CopyAction},
        // The rules of the media controls' OpenUri: nothing but a local file's path.
        {"a zero byte", "file:///home/user/a%00b\r\n", Qt::CopyAction},
        {"another host", "file://otherhost/etc/hostname\r\n", Qt::CopyAction},
        {"a query", "file:///v/a.avi?t=10\r\n", Qt::CopyAction},
        {"a fragment", "file:///v/a.avi#start\r\n", Qt::CopyAction},
        {"a relative path", "file:v/a.avi\r\n", Qt::CopyAction},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DropOn(form->Lista, c.uriList, c.offered, Qt::CopyAction), Qt::IgnoreAction) << c.what;
        // The form is shared by all rows, so the count is checked after each one and an entry is
        // blamed on the row that added it.
        EXPECT_EQ(form->Lista->Count(), 0) << c.what;
    }
}

TEST_F(DesktopFiles, DroppedListThatFailsShowsItsErrorAndTheOtherFilesAreTaken)
{
    const std::string clip = Clip("clip.avi");
    // The missing list comes first, so finding the clip in the list shows that the failure did not
    // end the handling of the drop.
    DropOn(form->Lista, UriList({PathIn("missing.le"), clip}), Qt::CopyAction, Qt::CopyAction);
    EXPECT_EQ(dialogs.errorBoxes.size(), 1u);
    EXPECT_EQ(form->Lista->Entries(), (Entries{clip}));
}

// --- File dialogs ----------------------------------------------------------------------------

// The user's folders as the desktop names them, with a videos folder of the test's own.
class DialogFolders : public DesktopFiles {
protected:
    void SetUp() override
    {
        // For an unset variable this gives a null array, for one set to nothing an empty one.
        // TearDown relies on the difference.
        savedConfigHome = qgetenv("XDG_CONFIG_HOME");
        videos = folder.filePath("Filmati");
        QDir().mkpath(videos);
        // The unnamed stream is closed at the end of the statement, so the file is complete before
        // Qt reads it to find the videos folder.
        std::ofstream(PathIn("user-dirs.dirs")) << "XDG_VIDEOS_DIR=\"" << videos.toStdString() << "\"\n";
        qputenv("XDG_CONFIG_HOME", folder.path().toUtf8());
        // Comes last, so everything the base class sets up already sees the changed environment.
        DesktopFiles::SetUp();
    }
    void TearDown() override
    {
        // Mirrors SetUp: the base class is torn down while the test's folders still apply, and
        // only then is the variable restored.
        DesktopFiles::TearDown();
        if (savedConfigHome.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", savedConfigHome);
    }

    QByteArray savedConfigHome;
    QString videos;
};

TEST_F(DialogFolders, EachDialogOpensFirstInTheVideosFolderThenWhereItsLastChoiceWas)
{
    // Checks that Qt took the folder from the file written in SetUp. Without that, the comparisons
    // below would say nothing.
    ASSERT_EQ(QStandardPaths::writableLocation(QStandardPaths::MoviesLocation), videos);
    QDir().mkpath(folder.filePath("altrove"));
    const std::string chosen = Clip("altrove/clip.avi");

    // Only this first showing is answered with a file. The three after it are cancelled, which
    // still records what each dialog was asked to show.
    dialogs.AnswerNext(QByteArray::fromStdString(chosen));
    Click(form->SpeedButton7);       // add a video: the first showing of its dialog
    dialogs.CancelNext();
    Click(form->SpeedButton7);       // the same dialog again
    dialogs.CancelNext();
    Click(form->SpeedButton2);       // the list dialog, shown for the first time
    dialogs.CancelNext();
    Click(form->SpeedButton10);      // the save dialog, shown for the first time

    ASSERT_EQ(dialogs.fileRequests.size(), 4u);
    EXPECT_EQ(dialogs.fileRequests[0].directory, videos);
    // The second showing starts in the folder of the file chosen before and has that file's name
    // filled in.
    EXPECT_EQ(dialogs.fileRequests[1].directory, folder.filePath("altrove"));
    EXPECT_EQ(dialogs.fileRequests[1].fileName, QByteArray::fromStdString(chosen));
    // The video dialog has moved to another folder by now, yet the list and save dialogs start in
    // the videos folder: each remembers its own last choice.
    EXPECT_EQ(dialogs.fileRequests[2].directory, videos);
    EXPECT_EQ(dialogs.fileRequests[3].directory, videos);
}

} // namespace
