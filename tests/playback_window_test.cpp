// Playing the play list from the main window, over the fake media device: the transport
// pictures, the moves through the list, the automatic move at a clip's end, and the slider.
#include "WindowFixture.h"

#include <algorithm>
#include <climits>

namespace {

using Entries = std::vector<std::string>;

// The tests follow one path: FillList loads the list, PlayCurrent or a click starts a clip,
// Media().Advance moves the fake clip on, and then the form, the recorded dialogs and the device's
// counters are read. The window handles a clip's end from its event loop, so a test that ends a
// clip must let that loop run, through PlayToEnd or a wait of its own, before it checks anything.
class Playback : public WindowFixture {
protected:
    // Plays the current entry as a double click on the list does.
    void PlayCurrent() { form->ListaDblClick(form->Lista); }

    // Lets the clip run to its end and waits until the window has handled the clip's notify.
    // A clip that does not play has no end to come: only time shows that nothing moves.
    void PlayToEnd(int by = 100000)
    {
        // A stopped or failed clip comes this way. The 80 ms keep the event loop running so that a
        // wrong move would have time to happen before the caller checks. The SliderBelowItsMaximum
        // case gets here because its last preparation is Player->Stop().
        if (form->Player->Mode() != mpPlaying) {
            Media().Advance(by);
            QTest::qWait(80);
            return;
        }
        bool handled = false;
        // The handler is copied so that the wrapper below can forward to it and so that it can be
        // put back. The wrapper holds the locals handled and notify by reference, so it must not
        // stay installed once this method returns.
        const TNotifyEvent notify = form->Player->OnNotify;
        // Noted first: the window's handler may end in an error (a clip that fails to open).
        form->Player->OnNotify = [&](TObject* sender) {
            handled = true;
            notify(sender);
        };
        Media().Advance(by);
        EXPECT_TRUE(QTest::qWaitFor([&] { return handled; }, 5000)) << "no notify at the clip's end";
        // The EXPECT_TRUE above does not leave the method when the wait times out, so the handler
        // is put back in that case too. An ASSERT there would return early and leave the player
        // with a wrapper that refers to dead locals.
        form->Player->OnNotify = notify;
    }

    int CurrentEntry() const { return form->Lista->ItemIndex(); }
    QString Counter() const { return form->Label1->Caption(); }
    // Gives the texts in the order of the recorded boxes. Tests compare the whole vector, which
    // checks the number of messages together with their wording.
    std::vector<QString> ErrorTexts() const
    {
        std::vector<QString> texts;
        for (const auto& box : dialogs.errorBoxes)
            texts.push_back(box.text);
        return texts;
    }
};

// SpeedButton4 opens and plays clip.avi and also appends it to the list; clearing the list then
// leaves the clip playing with no entry behind it. That is the one state in which an empty list
// and a playing clip meet, and the five pictures must leave the mode alone, open nothing and
// report nothing.
TEST_F(Playback, TransportPicturesDoNothingWithAnEmptyListEvenWhileAClipPlays)
{
    dialogs.AnswerNext("clip.avi");
    Click(form->SpeedButton4);
    ASSERT_EQ(form->Player->Mode(), mpPlaying);
    Click(form->cancella);
    // Read after the first open, so that the comparison below counts just what the five clicks
    // cause.
    const int opens = Media().opens;

    for (QWidget* picture : {static_cast<QWidget*>(form->Image2), static_cast<QWidget*>(form->Image4),
                             static_cast<QWidget*>(form->Image8), static_cast<QWidget*>(form->Image9),
                             static_cast<QWidget*>(form->Image10)})
        Click(picture);

    EXPECT_EQ(form->Player->Mode(), mpPlaying);
    EXPECT_EQ(Media().opens, opens);
    EXPECT_TRUE(dialogs.errorBoxes.empty());
}

// The list is filled but nothing has been played, so the player has no device open. Pause, stop
// and both steps each report that, giving four equal messages, while play takes the current entry,
// index 1, and opens sound.wav.
TEST_F(Playback, WithNoClipOpenTheTransportReportsItAndPlayOpensTheCurrentEntry)
{
    FillList({"clip.avi", "sound.wav"}, 1);
    for (QWidget* picture : {static_cast<QWidget*>(form->Image8), static_cast<QWidget*>(form->Image9),
                             static_cast<QWidget*>(form->Image2), static_cast<QWidget*>(form->Image10)})
        Click(picture);
    EXPECT_EQ(ErrorTexts(), std::vector<QString>(4, "No MCI device open."));
    EXPECT_EQ(dialogs.errorBoxes[0].caption, "Sequora");

    Click(form->Image4);
    EXPECT_EQ(Media().OpenName(), "sound.wav");
    EXPECT_EQ(form->Player->Mode(), mpPlaying);
    EXPECT_EQ(Counter(), "") << "Play from NotReady does not write the counter";
}

// One starting mode for the play picture and what the click must do from it. A click either
// reopens the current entry and leaves the counter alone, or goes on with the open clip and writes
// the counter; the table below has two modes of each kind.
struct PlayCase {
    const char* name;
    std::function<void(TForm1&)> before;   // brings the player into its mode
    TMPModes mode;
    bool reopens;
    bool writesCounter;
};

class PlayInEachMode : public Playback, public ::testing::WithParamInterface<PlayCase> {};

TEST_P(PlayInEachMode, GoesOnOrStartsOver)
{
    // The current entry is moved to index 1 after clip.avi has started, so the two outcomes can be
    // told apart: a reopen ends with short.avi, going on keeps clip.avi.
    const PlayCase& c = GetParam();
    FillList({"clip.avi", "short.avi"}, 0);
    PlayCurrent();
    Media().Advance(400);
    // Must come after PlayCurrent, which writes the counter itself. From here on, any text other
    // than "before" was written by the click on play.
    form->Label1->SetCaption("before");
    c.before(*form);
    ASSERT_EQ(form->Player->Mode(), c.mode);
    form->Lista->SetItemIndex(1);
    const int opens = Media().opens;

    Click(form->Image4);

    EXPECT_EQ(form->Player->Mode(), mpPlaying);
    EXPECT_EQ(Media().opens, opens + (c.reopens ? 1 : 0));
    EXPECT_EQ(Media().OpenName(), c.reopens ? "short.avi" : "clip.avi");
    // The counter is built from the current entry and not from the open clip: with index 1 of two
    // entries it reads "  Clip 2/2" although clip.avi is the one that goes on.
    EXPECT_EQ(Counter(), c.writesCounter ? "  Clip 2/2" : "before");
}

INSTANTIATE_TEST_SUITE_P(
    Modes, PlayInEachMode,
    ::testing::Values(
        PlayCase{"Playing", [](TForm1&) {}, mpPlaying, true, false},
        PlayCase{"Paused", [](TForm1& f) { f.Image5Click(nullptr); }, mpPaused, false, true},
        PlayCase{"Stopped", [](TForm1& f) { f.Player->Stop(); }, mpStopped, false, true},
        PlayCase{"NotReady", [](TForm1& f) { f.Player->Close(); }, mpNotReady, true, false}),
    [](const ::testing::TestParamInfo<PlayCase>& tested) { return tested.param.name; });

// Takes one clip through pause, resume and stop. The stop must put both the player and the slider
// at 0 at once, since neither is waited for, and a pause after it must not start the clip again.
TEST_F(Playback, StopLeavesTheClipAtTheStartAndPauseTwiceResumes)
{
    FillList({"clip.avi"});
    PlayCurrent();
    Media().Advance(500);
    Click(form->Image8);
    EXPECT_EQ(form->Player->Mode(), mpPaused);
    Click(form->Image8);
    EXPECT_EQ(form->Player->Mode(), mpPlaying);
    Click(form->Image9);
    EXPECT_EQ(form->Player->Mode(), mpStopped);
    EXPECT_EQ(form->Player->Position(), 0);
    EXPECT_EQ(form->Slider->Value(), 0);
    Click(form->Image8);
    EXPECT_EQ(form->Player->Mode(), mpStopped) << "Pausa while stopped does nothing";
}

// clip.avi is 1000 long, so a step is 100. Stopping first puts the position at 0: forward gives
// 100, and back gives 0 again.
TEST_F(Playback, StepsMoveByATenthAndSetTheSlider)
{
    FillList({"clip.avi"});
    PlayCurrent();
    Click(form->Image9);
    Click(form->Image10);
    EXPECT_EQ(form->Player->Position(), 100);
    EXPECT_EQ(form->Slider->Value(), 100);
    Click(form->Image2);
    EXPECT_EQ(form->Slider->Value(), 0);
}

// Backward from index 0 and forward from index 1 of two entries have nowhere to go, so the counter
// keeps "old" and the device opens nothing. The last click has an entry to go to: it moves from 1
// to 0, opens clip.avi and writes "  Clip 1/2".
TEST_F(Playback, PrecedenteAndSuccessivoStopAtTheEndsWithoutTouchingTheCounter)
{
    FillList({"clip.avi", "short.avi"}, 0);
    form->Label1->SetCaption("old");
    Click(form->VideoIndietro);
    form->Lista->SetItemIndex(1);
    Click(form->VideoAvanti);
    EXPECT_EQ(Counter(), "old");
    EXPECT_EQ(Media().opens, 0);

    Click(form->VideoIndietro);
    EXPECT_EQ(CurrentEntry(), 0);
    EXPECT_EQ(Media().OpenName(), "clip.avi");
    EXPECT_EQ(Counter(), "  Clip 1/2");
}

// A move by click swallows the open error, unlike the automatic move, which shows it. The failed
// entry still becomes the current one, is counted as 2/3 and stays in Player->FileName, so the
// next click goes on from index 1 to short.avi instead of trying broken.avi again.
TEST_F(Playback, AnEntryThatCannotBeOpenedIsPassedOverWithoutAMessage)
{
    FillList({"clip.avi", "broken.avi", "short.avi"}, 0);
    PlayCurrent();
    Click(form->VideoAvanti);
    EXPECT_TRUE(dialogs.errorBoxes.empty());
    EXPECT_EQ(CurrentEntry(), 1);
    EXPECT_EQ(Counter(), "  Clip 2/3");
    EXPECT_EQ(form->Player->Mode(), mpNotReady);
    EXPECT_EQ(form->Player->FileName, "broken.avi");

    Click(form->VideoAvanti);
    EXPECT_EQ(CurrentEntry(), 2);
    EXPECT_EQ(form->Player->Mode(), mpPlaying);
}

// Both presses count on this control: from index 0 the first goes to 1 and the second to 2.
// Compare the step and play pictures, where a double click acts once.
TEST_F(Playback, ADoubleClickOnSuccessivoMovesTwoEntries)
{
    FillList({"clip.avi", "short.avi", "sound.wav"}, 0);
    DoubleClick(form->VideoAvanti);
    EXPECT_EQ(CurrentEntry(), 2);
    EXPECT_EQ(Media().OpenName(), "sound.wav");
    EXPECT_EQ(Counter(), "  Clip 3/3");
}

// An empty list has the current index -1, so index plus one over the count gives "  Clip 0/0". The
// counter is written even though there is no entry to open.
TEST_F(Playback, ADoubleClickOnTheEmptyListWritesTheCounterForIt)
{
    DoubleClick(form->Lista->viewport());
    EXPECT_EQ(Counter(), "  Clip 0/0");
    EXPECT_EQ(Media().opens, 0);
}

TEST_F(Playback, OpeningAVideoPlaysItAndAppendsItsPath)
{
    FillList({"short.avi"});
    dialogs.AnswerNext("clip.avi");
    Click(form->SpeedButton4);
    EXPECT_EQ(form->Lista->Entries(), (Entries{"short.avi", "clip.avi"}));
    EXPECT_EQ(form->Slider->MaxValue(), 1000);
    EXPECT_EQ(form->Player->Mode(), mpPlaying);
    // The opened clip plays without becoming the current entry: clip.avi sits at index 1 while the
    // mark stays on short.avi at index 0.
    EXPECT_EQ(CurrentEntry(), 0);

    dialogs.AnswerNext("broken.avi");
    Click(form->SpeedButton4);
    // The comparison with a single text also shows that the earlier, successful open reported
    // nothing.
    EXPECT_EQ(ErrorTexts(), std::vector<QString>{"The file is not a video."});
    EXPECT_EQ(form->Lista->Count(), 2) << "a path that fails to open is not appended";
}

// The automatic move at a clip's end, under each of its conditions.
struct NotifyCase {
    const char* name;
    Entries list;
    int current;
    // Runs after the clip has started and before its end, so it can bring the player into a state
    // in which the list must not move on.
    std::function<void(TForm1&)> beforeEnd;
    int currentAfter;
    std::string openAfter;
    TMPModes modeAfter;
};

class AutomaticMove : public Playback, public ::testing::WithParamInterface<NotifyCase> {};

// The expected counter is computed from the starting index, because PlayCurrent wrote it then.
// With two entries and a start at 0 it must still read "  Clip 1/2" after the list has moved to
// index 1.
TEST_P(AutomaticMove, FollowsTheClipsEnd)
{
    const NotifyCase& c = GetParam();
    FillList(c.list, c.current);
    PlayCurrent();
    c.beforeEnd(*form);
    PlayToEnd();
    EXPECT_EQ(CurrentEntry(), c.currentAfter);
    EXPECT_EQ(Media().OpenName(), c.openAfter);
    EXPECT_EQ(form->Player->Mode(), c.modeAfter);
    EXPECT_EQ(Counter(), "  Clip " + QString::number(c.current + 1) + "/" + QString::number(c.list.size()))
        << "an automatic move never writes the counter";
}

// MovesOn ends with mpPlaying because short.avi has been opened and the device is not advanced
// again. LastEntryStays begins at index 1 of two, so there is no entry to move to and the clip
// stops where it is.
INSTANTIATE_TEST_SUITE_P(
    Conditions, AutomaticMove,
    ::testing::Values(
        NotifyCase{"MovesOn", {"clip.avi", "short.avi"}, 0, [](TForm1&) {}, 1, "short.avi", mpPlaying},
        NotifyCase{"LastEntryStays", {"short.avi", "clip.avi"}, 1, [](TForm1&) {}, 1, "clip.avi", mpStopped},
        NotifyCase{"SliderBelowItsMaximum", {"clip.avi", "short.avi"}, 0,
                   [](TForm1& f) { f.Image7Click(nullptr); f.Player->Play(); f.Player->Stop(); }, 0, "clip.avi", mpStopped},
        NotifyCase{"LengthZero", {"picture.jpg", "clip.avi"}, 0, [](TForm1&) {}, 0, "picture.jpg", mpStopped}),
    [](const ::testing::TestParamInfo<NotifyCase>& tested) { return tested.param.name; });

// Each PlayToEnd finishes one entry: the first two move the index from 0 to 1 and from 1 to 2, the
// third finds no next entry. The first and last entries have the same name but are opened
// separately, hence three opens, and the last clip stands at its end, 1000, instead of going back
// to 0.
TEST_F(Playback, AClipPlaysThroughTheListAndStopsAtTheEndOfTheLast)
{
    FillList({"clip.avi", "short.avi", "clip.avi"}, 0);
    PlayCurrent();
    for (int i = 0; i < 3; ++i)
        PlayToEnd();
    EXPECT_EQ(CurrentEntry(), 2);
    EXPECT_EQ(form->Player->Mode(), mpStopped);
    EXPECT_EQ(form->Player->Position(), 1000);
    EXPECT_EQ(Media().opens, 3);
}

// The list stops at the failed entry and does not skip ahead to short.avi. PlayToEnd can still
// return here because its wrapper sets the flag before it calls the handler that ends in the
// error.
TEST_F(Playback, AnAutomaticMoveToAnEntryThatCannotBeOpenedShowsTheError)
{
    FillList({"clip.avi", "broken.avi", "short.avi"}, 0);
    PlayCurrent();
    PlayToEnd();
    EXPECT_EQ(ErrorTexts(), std::vector<QString>{"The file is not a video."});
    EXPECT_EQ(CurrentEntry(), 1);
    EXPECT_EQ(form->Player->Mode(), mpNotReady);
}

// The automatic move with the next entry got ready while the clip plays: taken as prepared,
// dropped because the list changed, or failing to open. The window goes through the same steps
// in the same order as it does with nothing prepared: the notify with the slider at its
// maximum, the move, the open, the slider's new range, the play; an error shows as it would.
struct PreparedCase {
    const char* name;
    Entries list;
    // Runs once the first clip plays, which is when a change to the list can make a prepared entry
    // out of date.
    std::function<void(TForm1&)> whilePlaying;
    // The expected record, one string for each notify, open or play: the event, then the current
    // entry, the slider's value over its maximum, and the counter, as they stand at that moment.
    std::vector<std::string> steps;
    int preparedOpens;
    std::vector<QString> errors;
};

// GoogleTest finds this function by the argument's type and uses it when it prints a parameter.
// Without it a failure would show the struct as raw bytes.
void PrintTo(const PreparedCase& c, std::ostream* os)
{
    *os << c.name;
}

class PreparedMove : public Playback, public ::testing::WithParamInterface<PreparedCase> {
protected:
    // Plays the first entry to its end and returns the record of what happened on the way. With
    // prepare false it removes the callback that names the next file before anything plays, so the
    // device has nothing to get ready; the rest of the run is identical, which lets both tests
    // compare against the same steps.
    std::vector<std::string> RunToTheNextClip(bool prepare)
    {
        std::vector<std::string> steps;
        if (!prepare)
            form->Player->OnNextFileName = nullptr;
        const auto state = [this] {
            return " | entry " + std::to_string(CurrentEntry()) + " | slider " +
                   std::to_string(form->Slider->Value()) + "/" + std::to_string(form->Slider->MaxValue()) +
                   " | " + Counter().toStdString();
        };
        const TNotifyEvent notify = form->Player->OnNotify;
        // The line is recorded before the window's handler runs, so it shows the state the handler
        // finds: still the old entry, with the slider at its maximum.
        form->Player->OnNotify = [&, notify](TObject* sender) {
            steps.push_back("notify" + state());
            notify(sender);
        };
        // Set before PlayCurrent so that the first open is recorded as well. That step reads
        // 0/100, the slider's range before a clip has given it one.
        Media().OnCall = [&](const std::string& call) { steps.push_back(call + state()); };
        FillList(GetParam().list, 0);
        PlayCurrent();
        GetParam().whilePlaying(*form);
        Media().Advance(100000);
        // Waits for as many steps as expected, not for an exact number; surplus steps are caught
        // by the short wait below and then fail the comparison of the whole vector.
        EXPECT_TRUE(QTest::qWaitFor([&] { return steps.size() >= GetParam().steps.size(); }, 2000));
        QTest::qWait(30);   // nothing further comes: no second notify, open or play
        // The callback refers to the local steps, so it has to go before the method returns.
        Media().OnCall = nullptr;
        return steps;
    }
};

TEST_P(PreparedMove, KeepsTheOrderOfEvents)
{
    const PreparedCase& c = GetParam();
    EXPECT_EQ(RunToTheNextClip(true), c.steps);
    EXPECT_EQ(Media().preparedOpens, c.preparedOpens);
    EXPECT_EQ(ErrorTexts(), c.errors);
}

// Same table and same steps as the test above; the one difference allowed is that the device
// counts no prepared open.
TEST_P(PreparedMove, MatchesAMoveWithNothingPrepared)
{
    const PreparedCase& c = GetParam();
    EXPECT_EQ(RunToTheNextClip(false), c.steps);
    EXPECT_EQ(Media().preparedOpens, 0);
    EXPECT_EQ(ErrorTexts(), c.errors);
}

// In DroppedForAChangedList, deleting index 1 makes sound.wav the next entry, so preparedOpens is
// 0, and the counter keeps the 1/3 written before the deletion. In FailingToOpen the prepared
// entry counts as 1 although it cannot be opened, and the record ends with the open because no
// play follows.
INSTANTIATE_TEST_SUITE_P(
    Preparations, PreparedMove,
    ::testing::Values(
        PreparedCase{"Taken", {"clip.avi", "short.avi"}, [](TForm1&) {},
                     {"clip.avi | entry 0 | slider 0/100 | ",
                      "play | entry 0 | slider 0/1000 | ",
                      "notify | entry 0 | slider 1000/1000 |   Clip 1/2",
                      "short.avi | entry 1 | slider 1000/1000 |   Clip 1/2",
                      "play | entry 1 | slider 0/9 |   Clip 1/2"},
                     1, {}},
        PreparedCase{"DroppedForAChangedList", {"clip.avi", "short.avi", "sound.wav"},
                     [](TForm1& f) { f.Lista->Delete(1); },
                     {"clip.avi | entry 0 | slider 0/100 | ",
                      "play | entry 0 | slider 0/1000 | ",
                      "notify | entry 0 | slider 1000/1000 |   Clip 1/3",
                      "sound.wav | entry 1 | slider 1000/1000 |   Clip 1/3",
                      "play | entry 1 | slider 0/1000 |   Clip 1/3"},
                     0, {}},
        PreparedCase{"FailingToOpen", {"clip.avi", "broken.avi", "short.avi"}, [](TForm1&) {},
                     {"clip.avi | entry 0 | slider 0/100 | ",
                      "play | entry 0 | slider 0/1000 | ",
                      "notify | entry 0 | slider 1000/1000 |   Clip 1/3",
                      "broken.avi | entry 1 | slider 1000/1000 |   Clip 1/3"},
                     1, {"The file is not a video."}}),
    [](const ::testing::TestParamInfo<PreparedCase>& tested) { return tested.param.name; });

// Each double click would leave a trace if it acted twice: the position would be 200 instead of
// 100, a second play on a playing clip would reopen it and raise opens, and a second pause would
// resume.
TEST_F(Playback, ADoubleClickOnAvantiStepsOnceOnOtherPicturesActsOnce)
{
    FillList({"clip.avi"});
    PlayCurrent();
    Click(form->Image9);
    DoubleClick(form->Image10);
    EXPECT_EQ(form->Player->Position(), 100);
    const int opens = Media().opens;
    DoubleClick(form->Image4);
    EXPECT_EQ(Media().opens, opens) << "Play from Stopped goes on, once";
    DoubleClick(form->Image8);
    EXPECT_EQ(form->Player->Mode(), mpPaused) << "one click pauses; a second would resume";
}

// Lengths and positions across the whole int range: the slider takes the clip's length as its
// maximum, steps near the end land on the end without overflow, the slider's right end seeks to
// the end, and the list still moves on when such a clip ends.
class LengthRange : public Playback, public ::testing::WithParamInterface<int> {};

TEST_P(LengthRange, SliderStepsAndTheAutomaticMoveHoldAtAnyLength)
{
    const int length = GetParam();
    // Integer division makes the step 0 for lengths below 10, and then a step leaves the position
    // where it is. With length 9 the clip stays at 8; with length 10 the step is 1 and takes it
    // from 9 to 10.
    const int step = length / 10;   // the player's step: a tenth of the clip
    FillList({"long.avi", "clip.avi"}, 0);
    // The length has to be known before PlayCurrent opens the clip, because the open sets the
    // slider's maximum from it.
    Media().AddClip("long.avi", {length, true});
    PlayCurrent();
    ASSERT_EQ(form->Slider->MaxValue(), length);

    // Stops one short of the end so that the clip does not finish and move the list on. For length
    // 1 this advances by 0.
    Media().Advance(length - 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->Slider->Value() == length - 1; }, 5000))
        << "the timer shows the position";

    Click(form->Image10);   // "Avanti" from just before the end
    // With length 1000, 999 plus 100 is held at 1000. With INT_MAX the plain sum of position and
    // step would not fit in an int, so the limit must be applied without forming it.
    const int afterStep = step == 0 ? length - 1 : length;
    EXPECT_EQ(form->Player->Position(), afterStep);
    EXPECT_EQ(form->Slider->Value(), afterStep);
    Click(form->Image2);    // "Indietro"
    EXPECT_EQ(form->Player->Position(), std::max(afterStep - step, 0));

    form->Slider->SetValue(INT_MAX);   // a value past the end shows as the end
    EXPECT_EQ(form->Slider->Value(), length);
    form->SliderMouseUp(form->Slider, TMouseButton::mbLeft, {}, 0, 0);
    EXPECT_EQ(form->Player->Position(), 0) << "play from the end starts the clip over";

    // The default of 100000 would not reach the end of the longest clips. The clip has just
    // started over at 0, so INT_MAX is enough for whatever length an int can hold.
    PlayToEnd(INT_MAX);
    EXPECT_EQ(CurrentEntry(), 1) << "the list moves on at the end";
    EXPECT_EQ(Media().OpenName(), "clip.avi");
    EXPECT_EQ(form->Player->Mode(), mpPlaying);
}

INSTANTIATE_TEST_SUITE_P(Lengths, LengthRange,
                         ::testing::Values(1, 2, 9, 10, 1000, INT_MAX / 10, INT_MAX / 2, INT_MAX - 10,
                                           INT_MAX - 1, INT_MAX));

// The slider: a press stops the clip, the release seeks to the slider's value and plays.
class SliderDrag : public Playback {
protected:
    QPoint ThumbCentre() const { return form->Slider->ThumbRect().center(); }
    // Five pixels beyond the track, so a drag to this point must be held at the slider's maximum.
    QPoint TrackEnd() const { return {form->Slider->TrackRect().right() + 5, ThumbCentre().y()}; }
};

TEST_F(SliderDrag, PressStopsAndReleaseSeeksAndPlays)
{
    FillList({"clip.avi"});
    PlayCurrent();
    Media().Advance(300);
    // The thumb has to show the clip's position before ThumbCentre is read, or the press could
    // miss it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->Slider->Value() == 300; }, 5000));
    QTest::mousePress(form->Slider, Qt::LeftButton, {}, ThumbCentre());
    EXPECT_EQ(form->Player->Mode(), mpStopped);
    const QPoint middle{form->Slider->TrackRect().center().x(), ThumbCentre().y()};
    QTest::mouseMove(form->Slider, middle);
    QTest::mouseRelease(form->Slider, Qt::LeftButton, {}, middle);
    EXPECT_EQ(form->Player->Mode(), mpPlaying);
    // A pixel on the track stands for several units of the clip, so the middle is only near 500.
    // The player and the slider must still agree exactly, as the next line checks.
    EXPECT_NEAR(form->Player->Position(), 500, 20);
    EXPECT_EQ(form->Player->Position(), form->Slider->Value());
}

// Seeking to the end and playing starts the clip over, so the position is 0 while the slider still
// holds the 1000 it was released at.
TEST_F(SliderDrag, ReleaseAtTheRightEndPlaysFromTheStart)
{
    FillList({"clip.avi"});
    PlayCurrent();
    QTest::mousePress(form->Slider, Qt::LeftButton, {}, ThumbCentre());
    QTest::mouseMove(form->Slider, TrackEnd());
    QTest::mouseRelease(form->Slider, Qt::LeftButton, {}, TrackEnd());
    EXPECT_EQ(form->Slider->Value(), 1000);
    EXPECT_EQ(form->Player->Mode(), mpPlaying);
    EXPECT_EQ(form->Player->Position(), 0);
}

TEST_F(SliderDrag, WithAnEmptyListNothingIsStoppedOrSought)
{
    dialogs.AnswerNext("clip.avi");
    Click(form->SpeedButton4);
    Click(form->cancella);
    const int seeks = Media().seeks;
    QTest::mousePress(form->Slider, Qt::RightButton, {}, ThumbCentre());
    QTest::mouseRelease(form->Slider, Qt::RightButton, {}, ThumbCentre());
    EXPECT_EQ(form->Player->Mode(), mpPlaying);
    EXPECT_EQ(Media().seeks, seeks);
}

// The list needs an entry here, since with an empty one the slider leaves the player alone. Press
// and release each call on the player, which makes two messages.
TEST_F(SliderDrag, WithNoClipOpenThePressReportsIt)
{
    FillList({"clip.avi"});
    QTest::mousePress(form->Slider, Qt::LeftButton, {}, ThumbCentre());
    QTest::mouseRelease(form->Slider, Qt::LeftButton, {}, ThumbCentre());
    EXPECT_EQ(ErrorTexts(), std::vector<QString>(2, "No MCI device open."));
}

// Keys in the video window are the window's own controls: Space pauses and goes on as "Pausa"
// does, and plays as "Play" does from a standing clip; Right and Left step as "Avanti" and
// "Indietro".
TEST_F(Playback, VideoWindowKeysActAsTheWindowsControls)
{
    FillList({"clip.avi", "short.avi"}, 0);
    PlayCurrent();
    Media().Advance(500);
    Media().PressVideoKey(TVideoKey::PlayPause);
    EXPECT_EQ(form->Player->Mode(), mpPaused);
    Media().PressVideoKey(TVideoKey::PlayPause);
    EXPECT_EQ(form->Player->Mode(), mpPlaying);

    Click(form->Image9);   // "Stop": the clip stands at 0
    Media().PressVideoKey(TVideoKey::Forward);
    EXPECT_EQ(form->Player->Position(), 100);
    EXPECT_EQ(form->Slider->Value(), 100);
    Media().PressVideoKey(TVideoKey::Back);
    EXPECT_EQ(form->Player->Position(), 0);
    const int opens = Media().opens;
    // The pause picture does nothing on a stopped clip, so from here the key has to take the way
    // of play. An unchanged opens shows that it went on with the open clip.
    Media().PressVideoKey(TVideoKey::PlayPause);
    EXPECT_EQ(form->Player->Mode(), mpPlaying);
    EXPECT_EQ(Media().opens, opens) << "a stopped clip goes on, as \"Play\" does";
    EXPECT_EQ(Counter(), "  Clip 1/2");
    EXPECT_TRUE(dialogs.errorBoxes.empty());
}

// The keyboard's media keys in the video window act as they do in the main window: play is one
// key for "Play" and "Pausa", next and previous move through the list as "successivo" and
// "precedente" do, and stop is "Stop".
TEST_F(Playback, VideoWindowMediaKeysActAsInTheMainWindow)
{
    FillList({"clip.avi", "short.avi"}, 0);
    Media().PressVideoKey(TVideoKey::MediaPlay);
    EXPECT_EQ(form->Player->Mode(), mpPlaying);
    EXPECT_EQ(Media().OpenName(), "clip.avi");
    Media().PressVideoKey(TVideoKey::MediaPlay);
    EXPECT_EQ(form->Player->Mode(), mpPaused);
    Media().PressVideoKey(TVideoKey::MediaPause);   // "Pausa" goes on after a pause
    EXPECT_EQ(form->Player->Mode(), mpPlaying);

    Media().PressVideoKey(TVideoKey::MediaNext);
    EXPECT_EQ(Media().OpenName(), "short.avi");
    EXPECT_EQ(Counter(), "  Clip 2/2");
    Media().PressVideoKey(TVideoKey::MediaPrevious);
    EXPECT_EQ(Media().OpenName(), "clip.avi");
    EXPECT_EQ(Counter(), "  Clip 1/2");

    Media().Advance(300);
    Media().PressVideoKey(TVideoKey::MediaStop);
    EXPECT_EQ(form->Player->Mode(), mpStopped);
    EXPECT_EQ(form->Player->Position(), 0);
    EXPECT_EQ(Media().opens, 3);
    EXPECT_TRUE(dialogs.errorBoxes.empty());
}


// A clip whose file gives no length, or a wrong one: the slider's range and the step follow
// the length the device learns as the clip plays, the list moves on only once the clip has
// played to its true end, and a clip of known length keeps the range it opened with.
struct LearntLengthCase {
    const char* name;
    FakeMediaDevice::Clip clip;
    int learntMidway;   // the better length the device finds halfway, 0 for none
    int rangeMidway;    // the slider's maximum then
    int lengthAtEnd;
};

void PrintTo(const LearntLengthCase& c, std::ostream* os)
{
    *os << c.name;
}

class LearntLength : public Playback, public ::testing::WithParamInterface<LearntLengthCase> {};

TEST_P(LearntLength, TheRangeFollowsAndTheListMovesOnAtTheTrueEnd)
{
    const LearntLengthCase& c = GetParam();
    Media().AddClip("odd.webm", c.clip);
    FillList({"clip.avi", "odd.webm", "clip.avi"}, 0);
    form->Slider->SetMaxValue(5000);   // as an earlier clip left it
    PlayCurrent();
    PlayToEnd();
    ASSERT_EQ(CurrentEntry(), 1);
    ASSERT_EQ(form->Player->Mode(), mpPlaying);

    Media().Advance(c.clip.end / 2);
    if (c.learntMidway > 0)
        Media().LearnLength(c.learntMidway);
    QTest::qWait(40);
    EXPECT_EQ(form->Slider->MaxValue(), c.rangeMidway);
    EXPECT_LT(form->Slider->Value(), form->Slider->MaxValue()) << "the thumb stood at the end midway";
    EXPECT_EQ(CurrentEntry(), 1);

    // A pause midway ends the play request: its notify must not move the list on.
    Click(form->Image8);
    QTest::qWait(40);
    EXPECT_EQ(CurrentEntry(), 1);
    Click(form->Image8);

    // The step is a tenth of the length known now.
    const int before = form->Player->Position();
    Click(form->Image10);
    EXPECT_EQ(form->Player->Position(), before + form->Player->Length() / 10);
    Click(form->Image4);   // "Play" in mode Stopped goes on from there
    ASSERT_EQ(form->Player->Mode(), mpPlaying);
    QTest::qWait(40);      // the notify of the request the step ended comes first
    EXPECT_EQ(CurrentEntry(), 1);

    bool movedWhileTheClipPlayed = false;
    const TNotifyEvent notify = form->Player->OnNotify;
    form->Player->OnNotify = [&](TObject* sender) {
        if (form->Player->Position() < c.lengthAtEnd)
            movedWhileTheClipPlayed = true;
        notify(sender);
    };
    PlayToEnd();
    form->Player->OnNotify = notify;
    EXPECT_FALSE(movedWhileTheClipPlayed);
    EXPECT_EQ(CurrentEntry(), 2) << "the list did not move on after the clip; slider "
                                 << form->Slider->Value() << "/" << form->Slider->MaxValue()
                                 << ", position " << form->Player->Position() << ", mode " << form->Player->Mode();
    EXPECT_TRUE(dialogs.errorBoxes.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Clips, LearntLength,
    ::testing::Values(
        // A WebM written to a pipe: no length at the open, then the engine's growing estimate.
        LearntLengthCase{"no length at the open", {0, true, 4900}, 3000, 3000, 4900},
        // An MPEG elementary stream: a length guessed from the first bytes, far too short.
        LearntLengthCase{"far too short", {39, true, 3960}, 3960, 3960, 3960},
        // A file that claims more than it holds ends at its true end, standing at its length.
        LearntLengthCase{"too long", {4000, true, 3000}, 0, 4000, 4000},
        LearntLengthCase{"known", {2000, true, 2000}, 0, 2000, 2000}),
    [](const auto& test) {
        std::string name = test.param.name;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

} // namespace
