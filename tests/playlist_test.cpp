// The play list editing commands, driven through the real buttons.
#include "WindowFixture.h"

#include <algorithm>

namespace {

using Entries = std::vector<std::string>;

Entries ListEntries(const TForm1& form)
{
    return form.Lista->Entries();
}

enum class Command { Delete, Clear, MoveUp, MoveDown };

// One command on one list. The current index counts from 0 and is -1 for an empty list.
struct EditCase {
    const char* name;
    Entries before;
    int current;
    Command command;
    Entries after;
};

class PlayListEditing : public WindowFixture, public ::testing::WithParamInterface<EditCase> {
protected:
    // The switch has no default, so a compiler that warns about unhandled enum values points here
    // when a command is added. The null return is reached just for a value outside the enum.
    QWidget* ButtonFor(Command command) const
    {
        switch (command) {
        case Command::Delete: return form->SpeedButton8;
        case Command::Clear: return form->cancella;
        case Command::MoveUp: return form->SpeedButton5;
        case Command::MoveDown: return form->SpeedButton6;
        }
        return nullptr;
    }
};

TEST_P(PlayListEditing, CommandGivesTheExpectedList)
{
    const EditCase& c = GetParam();
    FillList(c.before, c.current);
    // No case has nine entries, so a counter rewritten from the list could not come out as this
    // text by chance.
    form->Label1->SetCaption("  Clip 1/9");

    Click(ButtonFor(c.command));

    EXPECT_EQ(ListEntries(*form), c.after);
    // Comparing the two conditions checks both directions: an empty list must have -1, and a list
    // with entries must have a current one.
    EXPECT_EQ(form->Lista->ItemIndex() == -1, c.after.empty()) << "the current entry is -1 exactly when empty";
    EXPECT_EQ(form->Label1->Caption(), "  Clip 1/9") << "editing never writes the clip counter";
    EXPECT_TRUE(dialogs.errorBoxes.empty());
}

const Entries ABC{"A", "B", "C"};

// The edge cases matter most: moving the first entry up or the last one down must leave ABC as it
// is instead of wrapping round. In the middle the entry changes places with its neighbour, so B at
// index 1 moved up gives B, A, C.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlayListEditing,
    ::testing::Values(
        EditCase{"DeleteOnEmpty", {}, -1, Command::Delete, {}},
        EditCase{"ClearOnEmpty", {}, -1, Command::Clear, {}},
        EditCase{"UpOnEmpty", {}, -1, Command::MoveUp, {}},
        EditCase{"DownOnEmpty", {}, -1, Command::MoveDown, {}},
        EditCase{"DeleteOnlyEntry", {"A"}, 0, Command::Delete, {}},
        EditCase{"ClearOnlyEntry", {"A"}, 0, Command::Clear, {}},
        EditCase{"UpOnlyEntry", {"A"}, 0, Command::MoveUp, {"A"}},
        EditCase{"DownOnlyEntry", {"A"}, 0, Command::MoveDown, {"A"}},
        EditCase{"UpMiddle", ABC, 1, Command::MoveUp, {"B", "A", "C"}},
        EditCase{"DownMiddle", ABC, 1, Command::MoveDown, {"A", "C", "B"}},
        EditCase{"UpFirst", ABC, 0, Command::MoveUp, ABC},
        EditCase{"DownLast", ABC, 2, Command::MoveDown, ABC},
        EditCase{"DeleteMiddle", ABC, 1, Command::Delete, {"A", "C"}},
        EditCase{"ClearThree", ABC, 2, Command::Clear, {}}),
    [](const ::testing::TestParamInfo<EditCase>& instance) { return instance.param.name; });

using PlayListCommands = WindowFixture;

TEST_F(PlayListCommands, DeleteRemovesOnlyTheCurrentEntryWhateverIsHighlighted)
{
    FillList({"A", "B", "C", "D"}, 0);
    QItemSelectionModel* selection = form->Lista->selectionModel();
    for (int row : {0, 2, 3})
        selection->select(form->Lista->model()->index(row, 0), QItemSelectionModel::Select);
    // NoUpdate moves the current index and leaves the selected rows alone. B is now the current
    // entry and the one row not highlighted, so a deletion that went by the highlight would remove
    // A, C and D instead.
    selection->setCurrentIndex(form->Lista->model()->index(1, 0), QItemSelectionModel::NoUpdate);

    Click(form->SpeedButton8);

    EXPECT_EQ(ListEntries(*form), (Entries{"A", "C", "D"}));
}

TEST_F(PlayListCommands, DoubleClickOnASpeedButtonIsTwoClicks)
{
    FillList({"A", "B", "C"}, 0);
    // The first click removes A and makes B current, the second removes B, and C is left.
    DoubleClick(form->SpeedButton8);
    EXPECT_EQ(form->Lista->Count(), 1);

    // FillList appends to what is there, and its index counts over the whole list. The two moves
    // then give C, Y, X and Y, C, X.
    FillList({"X", "Y"}, 2);   // C, X, Y with Y current
    DoubleClick(form->SpeedButton5);
    EXPECT_EQ(ListEntries(*form), (Entries{"Y", "C", "X"})) << "the moved entry stays current and moves again";
}

// The queued replies are used in order: the same path twice, then a cancel. The duplicate is kept
// as an entry of its own, the cancel adds nothing, and the third request opens with the name
// chosen before it.
TEST_F(PlayListCommands, AddAppendsTheChosenPathAndNothingElse)
{
    FillList({"A"}, 0);
    form->Label1->SetCaption("old");
    dialogs.AnswerNext("/videos/clip.avi");
    dialogs.AnswerNext("/videos/clip.avi");
    dialogs.CancelNext();

    Click(form->SpeedButton7);
    Click(form->SpeedButton7);
    Click(form->SpeedButton7);

    EXPECT_EQ(ListEntries(*form), (Entries{"A", "/videos/clip.avi", "/videos/clip.avi"}));
    EXPECT_EQ(form->Lista->ItemIndex(), 0);
    EXPECT_EQ(form->Label1->Caption(), "old");
    ASSERT_EQ(dialogs.fileRequests.size(), 3u);
    const FileDialogRequest& first = dialogs.fileRequests.front();
    EXPECT_EQ(first.title, "Apri Video");
    EXPECT_EQ(first.nameFilters,
              (QStringList{"AVI Files (*.avi)", "MOV Files (*.mov)", "JPEG Files (*.jpg)"}));
    EXPECT_EQ(first.filterIndex, 0);
    EXPECT_EQ(dialogs.fileRequests.back().fileName, "/videos/clip.avi") << "the dialog remembers its name";
}

TEST_F(PlayListCommands, NonUtf8PathIsKeptByteForByte)
{
    // The byte e9 followed by a space, and the bytes ff and fe, are not valid UTF-8, so a path
    // that passed through a QString decoded as UTF-8 would come back with replacement characters
    // and no longer name the file. The space and the dot also end the hex escapes before them.
    const QByteArray path("/video/caf\xe9 \xff\xfe.avi");
    dialogs.AnswerNext(path);
    Click(form->SpeedButton7);
    ASSERT_EQ(form->Lista->Count(), 1);
    EXPECT_EQ(form->Lista->Entry(0), path.toStdString());
}

// The selected rows of the list, in order.
std::vector<int> Highlighted(const TTextListBox& list)
{
    std::vector<int> rows;
    for (const QModelIndex& index : list.selectionModel()->selectedRows())
        rows.push_back(index.row());
    // The selection model gives its rows in no promised order, so they are sorted before tests
    // compare them with a written list.
    std::sort(rows.begin(), rows.end());
    return rows;
}

TEST_F(PlayListCommands, TabLeavesTheListWithoutTouchingTheCurrentEntryOrTheHighlight)
{
    FillList({"A", "B", "C", "D"}, 0);
    // A real click, so that the mark and the highlight are both on row 1 and the list has the
    // focus from which the first Tab starts.
    QTest::mouseClick(form->Lista->viewport(), Qt::LeftButton, {},
                      form->Lista->visualRect(form->Lista->model()->index(1, 0)).center());
    ASSERT_EQ(form->Lista->ItemIndex(), 1);
    ASSERT_EQ(Highlighted(*form->Lista), std::vector<int>{1});

    // Tab goes round the three controls that take the focus, Shift+Tab the other way.
    const std::vector<std::pair<Qt::Key, QWidget*>> steps{
        {Qt::Key_Tab, form->Slider},     {Qt::Key_Tab, form->TrackBar}, {Qt::Key_Tab, form->Lista},
        {Qt::Key_Backtab, form->TrackBar}, {Qt::Key_Backtab, form->Slider}, {Qt::Key_Backtab, form->Lista},
        {Qt::Key_Backtab, form->TrackBar}, {Qt::Key_Tab, form->Lista},
    };
    for (const auto& [key, next] : steps) {
        // The key goes to the control that has the focus now, so each step starts where the one
        // before it ended. Three Tabs and three Shift+Tabs each come back to the list, and the
        // last pair leaves it backwards and returns.
        QTest::keyClick(QApplication::focusWidget(), key);
        EXPECT_EQ(QApplication::focusWidget(), next);
        EXPECT_EQ(form->Lista->ItemIndex(), 1);
        EXPECT_EQ(Highlighted(*form->Lista), std::vector<int>{1});
    }

    QTest::keyClick(form->Lista, Qt::Key_Down);
    EXPECT_EQ(form->Lista->ItemIndex(), 2) << "the arrow keys still move the mark";
}

TEST_F(PlayListCommands, OnlyTheLeftButtonPicksAnEntry)
{
    FillList({"A", "B", "C", "D"}, 0);
    QWidget* rows = form->Lista->viewport();
    const auto rowCentre = [&](int row) { return form->Lista->visualRect(form->Lista->model()->index(row, 0)).center(); };
    QTest::mouseClick(rows, Qt::LeftButton, {}, rowCentre(1));

    // Two buttons with three modifier states make six rounds. They click rows 3 and 2, away from
    // the marked row 1, so a button that picked an entry would move the mark or the highlight.
    for (Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton}) {
        for (Qt::KeyboardModifiers keys : {Qt::KeyboardModifiers{}, Qt::KeyboardModifiers{Qt::ShiftModifier},
                                           Qt::KeyboardModifiers{Qt::ControlModifier}}) {
            QTest::mouseClick(rows, button, keys, rowCentre(3));
            QTest::mouseDClick(rows, button, keys, rowCentre(2));
            EXPECT_EQ(form->Lista->ItemIndex(), 1) << button;
            EXPECT_EQ(Highlighted(*form->Lista), std::vector<int>{1}) << button;
        }
    }
    EXPECT_EQ(form->Player->Mode(), mpNotReady) << "only a left double click plays";

    // The range starts at row 1, which also shows that the earlier clicks with the other buttons
    // did not move the point from which Shift extends.
    QTest::mouseClick(rows, Qt::LeftButton, Qt::ShiftModifier, rowCentre(3));
    EXPECT_EQ(form->Lista->ItemIndex(), 3);
    EXPECT_EQ(Highlighted(*form->Lista), (std::vector<int>{1, 2, 3})) << "Shift and the left button extend";
}

} // namespace
