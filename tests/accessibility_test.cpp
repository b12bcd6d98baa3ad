// What assistive technology reads of the main window and what it can do there: every button and
// picture is a named button whose press runs its click's handler through the event slot, the
// sliders report their value and range, the counter and the mute buttons their state.
#include "WindowFixture.h"

#include "DLGAbout.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleValueInterface>
#include <QDialog>
#include <QTimer>

namespace {

class Accessibility : public WindowFixture {
protected:
    static QAccessibleInterface* Of(QWidget* control)
    {
        QAccessibleInterface* found = QAccessible::queryAccessibleInterface(control);
        EXPECT_NE(found, nullptr);
        return found;
    }
    // A press as a screen reader makes it; it takes effect from the event loop, as a click does.
    static void Press(QWidget* control)
    {
        QAccessibleActionInterface* actions = Of(control)->actionInterface();
        ASSERT_NE(actions, nullptr);
        actions->doAction(QAccessibleActionInterface::pressAction());
        QCoreApplication::processEvents();
    }
    static QAccessibleValueInterface* ValueOf(QWidget* control)
    {
        QAccessibleValueInterface* value = Of(control)->valueInterface();
        EXPECT_NE(value, nullptr);
        return value;
    }
};

TEST_F(Accessibility, EveryButtonAndPictureIsAPressableButtonNamedAsTheUserSeesIt)
{
    const std::vector<std::pair<QWidget*, QString>> buttons = {
        {form->SpeedButton5, "Sposta su"},   {form->SpeedButton6, "Sposta giu"},
        {form->SpeedButton8, "elimina"},     {form->cancella, "cancella"},
        {form->SpeedButton2, "Apri Lista Esecuzione"},
        {form->SpeedButton4, "Apri File Video"},
        {form->SpeedButton7, "Aggiungi Video Alla lista Esecuzione"},
        {form->SpeedButton10, "Salva Lista Esecuzione"},
        {form->VideoIndietro, "precedente"}, {form->VideoAvanti, "successivo"},
        {form->Image2, "Indietro"},          {form->Image4, "Play"},
        {form->Image8, "Pausa"},             {form->Image9, "Stop"},
        {form->Image10, "Avanti"},           {form->volumeon, "Volume ON"},
        {form->volumeoff, "Volume OFF"},     {form->ChangeVisib, "Riduci a pannello"},
        {form->SpeedButton3, "Chiudi"},      {form->SpeedButton9, "Info..."},
    };
    for (const auto& [control, name] : buttons) {
        SCOPED_TRACE(name.toStdString());
        QAccessibleInterface* button = Of(control);
        EXPECT_EQ(button->text(QAccessible::Name), name);
        EXPECT_EQ(button->role(), QAccessible::Button);
        ASSERT_NE(button->actionInterface(), nullptr);
        EXPECT_EQ(button->actionInterface()->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
        EXPECT_EQ(control->focusPolicy(), Qt::NoFocus) << "the buttons still take no focus";
    }
    EXPECT_EQ(Of(form->Lista)->text(QAccessible::Name), "Lista Esecuzione Video");
    EXPECT_EQ(Of(form->Slider)->text(QAccessible::Name), "Posizione");
    EXPECT_EQ(Of(form->TrackBar)->text(QAccessible::Name), "Volume");
    EXPECT_EQ(Of(form->Label1)->text(QAccessible::Name), "Contatore clip");
    EXPECT_TRUE(form->ChangeVisib->toolTip().isEmpty()) << "naming the toggle shows no hint";

    TImage unbound(form.get());   // a picture that nothing is bound to, as the about box's
    unbound.SetHint("Sequora");
    EXPECT_EQ(Of(&unbound)->role(), QAccessible::Graphic);
    EXPECT_EQ(Of(&unbound)->text(QAccessible::Name), "Sequora");
    EXPECT_TRUE(Of(&unbound)->actionInterface()->actionNames().isEmpty());
}

// A press runs the handler bound to the control's click, through the event slot, once, with the
// control as its sender; the transport works as it does under the mouse.
TEST_F(Accessibility, APressRunsTheClicksHandlerAsTheMouseDoes)
{
    FillList({"clip.avi", "sound.wav"}, 0);
    Press(form->Image9);   // "Stop" with no clip open: the error box, as for a click
    EXPECT_EQ(dialogs.errorBoxes.size(), 1u);

    std::vector<TObject*> senders;
    const TNotifyEvent play = form->Image4->OnClick;
    form->Image4->OnClick = [&](TObject* sender) {
        senders.push_back(sender);
        play(sender);
    };
    Press(form->Image4);
    EXPECT_EQ(senders, std::vector<TObject*>{form->Image4});
    EXPECT_EQ(form->Player->Mode(), mpPlaying);
    EXPECT_EQ(Media().OpenName(), "clip.avi");

    Press(form->VideoAvanti);   // "successivo"
    EXPECT_EQ(Media().OpenName(), "sound.wav");
    EXPECT_EQ(Of(form->Label1)->text(QAccessible::Description), "Clip 2/2");

    Press(form->Image9);        // "Stop"
    EXPECT_EQ(form->Player->Mode(), mpStopped);

    Press(form->SpeedButton8);  // "elimina"
    EXPECT_EQ(form->Lista->Entries(), std::vector<std::string>{"clip.avi"});
    EXPECT_EQ(dialogs.errorBoxes.size(), 1u);
}

// What the mouse cannot click is not pressed: the mute button that is not showing, the window
// behind a modal dialog, and the list's buttons in the compact strip. The mute pair reports the setting.
TEST_F(Accessibility, WhatTheMouseCannotReachIsNotPressedAndTheMuteButtonsReportTheSetting)
{
    FillList({"clip.avi", "sound.wav"}, 0);
    EXPECT_FALSE(Of(form->volumeon)->state().checked);
    EXPECT_TRUE(Of(form->volumeon)->state().checkable);
    Press(form->volumeoff);
    EXPECT_FALSE(form->MuteOn) << "the hidden mute button did nothing";
    Press(form->volumeon);
    EXPECT_TRUE(form->MuteOn);
    EXPECT_TRUE(form->volumeoff->isVisible());
    EXPECT_TRUE(Of(form->volumeoff)->state().checked);

    QDialog dialog(form.get());   // a dialog in front: the window takes no presses
    dialog.setModal(true);
    dialog.show();
    Press(form->volumeoff);
    EXPECT_TRUE(form->MuteOn);
    ValueOf(form->TrackBar)->setCurrentValue(1000);
    QCoreApplication::processEvents();
    EXPECT_EQ(form->TrackBar->Position(), 30000);
    dialog.hide();

    Press(form->ChangeVisib);
    ASSERT_FALSE(form->ShowingList);
    EXPECT_EQ(Of(form->ChangeVisib)->text(QAccessible::Name), "Visualizza la lista escuzione");
    Press(form->SpeedButton8);
    EXPECT_EQ(form->Lista->Count(), 2) << "\"elimina\" is hidden in the strip";
    Press(form->ChangeVisib);
    EXPECT_TRUE(form->ShowingList);
    EXPECT_EQ(Of(form->ChangeVisib)->text(QAccessible::Name), "Riduci a pannello");
}

// Behind the about box a press and a value wait, as the desktop's other requests do, and run
// once it has closed: none is lost for the box.
TEST_F(Accessibility, APressBehindTheAboutBoxRunsOnceItHasClosed)
{
    bool mutedBehindBox = true;
    int volumeBehindBox = -1;
    QTimer whileShown;   // looks every 10 ms, and acts inside the about box's own loop
    whileShown.setInterval(10);
    QObject::connect(&whileShown, &QTimer::timeout, [&] {
        if (!fmDlgAbout || !fmDlgAbout->isVisible())
            return;
        whileShown.stop();
        Press(form->volumeon);
        ValueOf(form->TrackBar)->setCurrentValue(1000);
        QCoreApplication::processEvents();
        mutedBehindBox = form->MuteOn;
        volumeBehindBox = form->TrackBar->Position();
        fmDlgAbout->Close();
    });
    whileShown.start();
    Press(form->SpeedButton9);    // "Info..."
    ASSERT_TRUE(QTest::qWaitFor([&] { return !whileShown.isActive(); }, 5000)) << "no about box";
    EXPECT_FALSE(mutedBehindBox) << "the press ran behind the box";
    EXPECT_EQ(volumeBehindBox, 30000) << "the value was set behind the box";
    ASSERT_EQ(fmDlgAbout, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->MuteOn; }, 5000)) << "the press was lost";
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->TrackBar->Position() == 1000; }, 5000)) << "the value was lost";
}

// The main window is a frame that reports whether it is the active one; the about box is a
// dialog; the panels only group the controls on them.
TEST_F(Accessibility, TheWindowIsAFrameTheAboutBoxADialogAndThePanelsGroups)
{
    EXPECT_EQ(Of(form.get())->role(), QAccessible::Window);
    EXPECT_EQ(Of(form.get())->state().active, form->isActiveWindow());
    for (QWidget* panel : std::initializer_list<QWidget*>{form->Panel1, form->Panel2, form->Panel3, form->Panel4,
                                                          form->Panel5, form->Panel6, form->Panel7})
        EXPECT_EQ(Of(panel)->role(), QAccessible::Pane) << panel->objectName().toStdString();
    TfmDlgAbout about(form.get());
    EXPECT_EQ(Of(&about)->role(), QAccessible::Dialog);
}

TEST_F(Accessibility, TheSlidersReportValueAndRangeAndSetOnesMoveAsTheUsersOwnMoves)
{
    QAccessibleValueInterface* position = ValueOf(form->Slider);
    EXPECT_EQ(position->maximumValue().toInt(), 100) << "the designed range before a clip";
    FillList({"clip.avi"}, 0);
    Click(form->Image4);
    Media().Advance(300);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->Slider->Value() == 300; }, 5000));
    EXPECT_EQ(position->minimumValue().toInt(), 0);
    EXPECT_EQ(position->maximumValue().toInt(), 1000);
    EXPECT_EQ(position->currentValue().toInt(), 300);
    // A position set from outside seeks as a drag of the thumb does: stop, seek, play.
    position->setCurrentValue(700);
    QCoreApplication::processEvents();
    EXPECT_EQ(Media().seeks, 1);
    EXPECT_EQ(form->Player->Position(), 700);
    EXPECT_EQ(form->Player->Mode(), mpPlaying);
    EXPECT_EQ(position->currentValue().toInt(), 700);

    QAccessibleValueInterface* volume = ValueOf(form->TrackBar);
    EXPECT_EQ(volume->currentValue().toInt(), 30000);
    EXPECT_EQ(volume->maximumValue().toInt(), 65535);
    EXPECT_EQ(volume->minimumStepSize().toInt(), 1);
    volume->setCurrentValue(40000);
    QCoreApplication::processEvents();
    EXPECT_EQ(form->TrackBar->Position(), 40000);
    ASSERT_FALSE(MixerDevice().writes.empty()) << "a volume set from outside reaches the mixer";
    EXPECT_EQ(MixerDevice().writes.front().values, (MixerValues{40000, 40000}));
}

} // namespace
