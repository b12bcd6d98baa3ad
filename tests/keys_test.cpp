// The window's keys: each runs the handler of its control wherever the focus is, leaves the focus
// where it was, and leaves the focused control's own keys alone.
#include "WindowFixture.h"

#include <QApplication>
#include <QTimer>

namespace {

class Keys : public WindowFixture {
protected:
    // The key as the user presses it, to whichever control has the focus.
    static void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), key, QString(), modifiers);
    }
    QString LastDialogTitle() const
    {
        return dialogs.fileRequests.empty() ? QString() : dialogs.fileRequests.back().title;
    }
};

TEST_F(Keys, CommandKeysRunTheirButtonsHandlers)
{
    dialogs.AnswerNext("clip.avi");
    Press(Qt::Key_O, Qt::ControlModifier);   // "Apri File Video": opens, plays, appends
    EXPECT_EQ(LastDialogTitle(), "Apri Video");
    EXPECT_EQ(Media().OpenName(), "clip.avi");
    EXPECT_EQ(form->Lista->Count(), 1);

    dialogs.AnswerNext("sound.wav");
    Press(Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);   // "Aggiungi": appends only
    EXPECT_EQ(form->Lista->Count(), 2);
    EXPECT_EQ(Media().opens, 1);

    dialogs.CancelNext();
    Press(Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(LastDialogTitle(), "Apri Lista");
    dialogs.CancelNext();
    Press(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(LastDialogTitle(), "Salva");
    EXPECT_EQ(dialogs.fileRequests.size(), 4u);

    Press(Qt::Key_Q, Qt::ControlModifier);   // "Chiudi"
    EXPECT_FALSE(form->isVisible());
}

TEST_F(Keys, MediaKeysRunTheTransportHandlers)
{
    FillList({"clip.avi", "sound.wav"}, 0);
    Press(Qt::Key_MediaPlay);
    EXPECT_EQ(form->Player->Mode(), mpPlaying);
    EXPECT_EQ(Media().OpenName(), "clip.avi");
    Press(Qt::Key_MediaPlay);   // one key for play and pause
    EXPECT_EQ(form->Player->Mode(), mpPaused);
    Press(Qt::Key_MediaPause);  // "Pausa" goes on after a pause
    EXPECT_EQ(form->Player->Mode(), mpPlaying);

    Press(Qt::Key_MediaNext);
    EXPECT_EQ(Media().OpenName(), "sound.wav");
    EXPECT_EQ(form->Label1->Caption(), "  Clip 2/2");
    Press(Qt::Key_MediaPrevious);
    EXPECT_EQ(Media().OpenName(), "clip.avi");

    Media().Advance(300);
    Press(Qt::Key_MediaStop);
    EXPECT_EQ(form->Player->Mode(), mpStopped);
    EXPECT_EQ(form->Player->Position(), 0);
    EXPECT_EQ(Media().opens, 3);
    EXPECT_TRUE(dialogs.errorBoxes.empty());
}

// Each control that takes the focus: a window key leaves the focus with it, and the control's
// own key still does what it did.
TEST_F(Keys, TheFocusedControlKeepsTheFocusAndItsOwnKeys)
{
    FillList({"a.avi", "b.avi", "c.avi"}, 0);
    struct Case {
        QWidget* control;
        Qt::Key ownKey;
        std::function<int()> reading;
    };
    const std::vector<Case> cases = {
        {form->Lista, Qt::Key_Down, [this] { return form->Lista->ItemIndex(); }},
        {form->Slider, Qt::Key_Right, [this] { return form->Slider->Value(); }},
        {form->TrackBar, Qt::Key_Right, [this] { return form->TrackBar->Position(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control->metaObject()->className());
        c.control->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), c.control);

        dialogs.CancelNext();
        Press(Qt::Key_L, Qt::ControlModifier);
        EXPECT_EQ(LastDialogTitle(), "Apri Lista");
        Press(Qt::Key_MediaStop);   // no clip open: the error box, as for a click on "Stop"
        EXPECT_EQ(QApplication::focusWidget(), c.control);

        const int before = c.reading();
        Press(c.ownKey);
        EXPECT_EQ(c.reading(), before + 1);
    }
    EXPECT_EQ(dialogs.errorBoxes.size(), cases.size());
}

// In the list: Return plays the current entry as a double click does, Ctrl+Up and Ctrl+Down move
// it as "Sposta su" and "Sposta giu", Delete removes it as "elimina". With the focus elsewhere
// these keys leave the list alone.
TEST_F(Keys, TheListsKeysRunItsButtonsHandlers)
{
    FillList({"clip.avi", "sound.wav", "short.avi"}, 0);
    form->Lista->setFocus();
    Press(Qt::Key_Down);
    Press(Qt::Key_Return);
    EXPECT_EQ(Media().OpenName(), "sound.wav");
    EXPECT_EQ(form->Player->Mode(), mpPlaying);

    Press(Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(form->Lista->Entries(), (std::vector<std::string>{"clip.avi", "short.avi", "sound.wav"}));
    Press(Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(form->Lista->Entries(), (std::vector<std::string>{"clip.avi", "sound.wav", "short.avi"}));
    Press(Qt::Key_Delete);
    EXPECT_EQ(form->Lista->Entries(), (std::vector<std::string>{"clip.avi", "short.avi"}));
    EXPECT_EQ(QApplication::focusWidget(), form->Lista);

    form->TrackBar->setFocus();
    Press(Qt::Key_Delete);
    Press(Qt::Key_Down, Qt::ControlModifier);
    Press(Qt::Key_Return);
    EXPECT_EQ(form->Lista->Entries(), (std::vector<std::string>{"clip.avi", "short.avi"}));
    EXPECT_EQ(Media().opens, 1);
    const int volume = form->TrackBar->Position();
    Press(Qt::Key_Right);
    EXPECT_EQ(form->TrackBar->Position(), volume + 1) << "the track bar keeps its arrow steps";
    EXPECT_TRUE(dialogs.errorBoxes.empty());
}

// Ctrl+M switches to the compact strip and back, F1 opens the about box; the focus stays.
TEST_F(Keys, TheStripAndAboutKeys)
{
    Press(Qt::Key_M, Qt::ControlModifier);
    EXPECT_FALSE(form->ShowingList);
    EXPECT_TRUE(form->Lista->isHidden());
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    Press(Qt::Key_M, Qt::ControlModifier);
    EXPECT_TRUE(form->ShowingList);
    EXPECT_FALSE(form->Lista->isHidden());

    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QString shownTitle;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (QWidget* dialog = QApplication::activeModalWidget(); dialog && dialog->isVisible()) {
            shownTitle = dialog->windowTitle();
            dialog->close();
        }
    });
    poll.start();
    Press(Qt::Key_F1);
    EXPECT_EQ(shownTitle, "Informazioni su Sequora");
}

} // namespace
