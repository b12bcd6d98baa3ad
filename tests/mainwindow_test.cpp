// The main window as designed: start state, layout, hints, the error guard, closing.
#include "WindowFixture.h"

#include "components/DefaultErrorBox.h"
#include "components/Exceptions.h"

#include <QSignalSpy>

namespace {

using MainWindow = WindowFixture;

TEST_F(MainWindow, StartsAsDesigned)
{
    EXPECT_EQ(form->Caption(), "Sequora");
    EXPECT_EQ(form->size(), QSize(409, 208));
    EXPECT_TRUE(form->ShowingList) << "set at the first activation";
    EXPECT_FALSE(form->MuteOn);
    EXPECT_EQ(form->Lista->Count(), 0);
    EXPECT_EQ(form->Lista->ItemIndex(), -1);
    EXPECT_EQ(form->Label1->Caption(), "");
    EXPECT_EQ(QApplication::focusWidget(), form->Lista);
    EXPECT_EQ(form->Timer1->Interval(), 10);
    EXPECT_TRUE(form->Timer1->Enabled());
}

struct Placement {
    const char* name;
    QRect expected;
};

TEST_F(MainWindow, AlignedPanelsTakeTheirDesignedPlaces)
{
    const std::vector<std::pair<QWidget*, QRect>> placements{
        {form->Panel1, {0, 0, 409, 26}},     {form->Panel2, {352, 26, 57, 127}},
        {form->Panel3, {0, 26, 49, 127}},    {form->Panel5, {0, 153, 409, 55}},
        {form->Lista, {49, 26, 303, 127}},   {form->Panel6, {1, 1, 151, 53}},
        {form->Panel4, {277, 1, 131, 53}},   {form->Slider, {152, 1, 125, 53}},
        {form->Panel7, {0, 26, 125, 27}},
    };
    for (const auto& [control, rect] : placements)
        EXPECT_EQ(control->geometry(), rect) << control->metaObject()->className();
}

// The designed face: the title fills its designed box of 133 x 13 within a few pixels, and a
// two-digit counter fits the panel it is placed on, as designed.
TEST_F(MainWindow, TheFontFillsTheDesignedBoxes)
{
    EXPECT_NEAR(form->Label2->width(), 133, 6) << form->Label2->font().family().toStdString();
    EXPECT_EQ(form->Label2->height(), 13);
    form->Label1->SetCaption("  Clip 10/12");
    EXPECT_LE(form->Label1->geometry().right(), form->Panel7->mapTo(form->Panel5, QPoint(form->Panel7->width() - 1, 0)).x());
}

TEST_F(MainWindow, TheClipCounterShowsWholeAtTheDesignedSize)
{
    for (const char* counter : {"  Clip 1/1", "  Clip 10/12", "  Clip 999/1000", "  Clip 65535/65535",
                                "  Clip 1000000/1000000"}) {
        form->Label1->SetCaption(counter);
        EXPECT_TRUE(ShowsWhole(form->Label1)) << counter;
        for (QWidget* button : std::initializer_list<QWidget*>{form->ChangeVisib, form->SpeedButton3, form->SpeedButton9})
            EXPECT_FALSE(form->Label1->geometry().intersects(QRect(button->mapTo(form->Panel5, QPoint()), button->size())))
                << counter << " covers a button";
    }
}

TEST_F(MainWindow, AlignedPanelsFollowTheWindowsSize)
{
    form->resize(600, 300);
    EXPECT_EQ(form->Lista->geometry(), QRect(49, 26, 600 - 49 - 57, 300 - 26 - 55));
    EXPECT_EQ(form->Panel4->geometry().right(), 600 - 2);
}

TEST_F(MainWindow, HintsShowOnlyWhereTheControlsOwnSettingIsOn)
{
    const std::vector<std::pair<QWidget*, QString>> hints{
        {form->SpeedButton5, "Sposta su"},   {form->SpeedButton6, ""},
        {form->SpeedButton2, "Apri Lista Esecuzione"}, {form->SpeedButton4, "Apri File Video"},
        {form->SpeedButton7, "Aggiungi Video Alla lista Esecuzione"},
        {form->SpeedButton10, "Salva Lista Esecuzione"}, {form->SpeedButton8, ""}, {form->cancella, ""},
        {form->Image2, "Indietro"}, {form->Image4, "Play"}, {form->Image8, "Pausa"},
        {form->Image9, "Stop"}, {form->Image10, "Avanti"}, {form->volumeon, "Volume ON"},
        {form->volumeoff, "Volume OFF"}, {form->ChangeVisib, ""}, {form->SpeedButton3, "Chiudi"},
        {form->SpeedButton9, "Info..."}, {form->VideoIndietro, "precedente"},
        {form->VideoAvanti, "successivo"}, {form->Lista, ""},
    };
    for (const auto& [control, text] : hints)
        EXPECT_EQ(control->toolTip(), text) << control->metaObject()->className();
    EXPECT_EQ(form->SpeedButton6->Hint(), "Sposta giu") << "the hint exists but never shows";
}

TEST_F(MainWindow, OnlyTheListTheSliderAndTheTrackBarTakeTheFocus)
{
    for (QWidget* button : std::initializer_list<QWidget*>{form->SpeedButton5, form->SpeedButton8, form->VideoAvanti,
                                                            form->ChangeVisib, form->volumeon})
        EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);
    Click(form->SpeedButton5);
    EXPECT_EQ(QApplication::focusWidget(), form->Lista) << "a speed button leaves the focus where it was";
}

TEST_F(MainWindow, ChiudiClosesTheWindow)
{
    Click(form->SpeedButton3);
    EXPECT_FALSE(form->isVisible());
}

TEST_F(MainWindow, AnEscapingErrorShowsTheErrorBoxAndTheProgramGoesOn)
{
    form->SpeedButton5->OnClick = [this](TObject*) { form->Lista->Entry(7); };
    Click(form->SpeedButton5);
    Click(form->SpeedButton5);
    ASSERT_EQ(dialogs.errorBoxes.size(), 2u);
    EXPECT_EQ(dialogs.errorBoxes[0].caption, "Sequora");
    EXPECT_EQ(dialogs.errorBoxes[0].text, "List index out of bounds (7)") << "a closing parenthesis gets no full stop";
}

struct ErrorTextCase {
    std::string message;
    std::string shown;
};

TEST(ErrorBoxText, AddsAFullStopOnlyAfterCharactersThatSortAfterIt)
{
    const std::vector<ErrorTextCase> cases{
        {"", ""},
        {"No MCI device open", "No MCI device open."},
        {"I/O error 28", "I/O error 28."},
        {"Already.", "Already."},
        {"Nessun mixer !", "Nessun mixer !"},
        {"(5)", "(5)"},
        {"ends in space ", "ends in space "},
        {"dash-", "dash-"},
        {"slash/", "slash/."},
        {"colon:", "colon:."},
        {"caf\xe9", "caf\xe9."},
    };
    for (const ErrorTextCase& c : cases)
        EXPECT_EQ(ErrorBoxText(c.message), c.shown) << c.message;
}

} // namespace
