// The main window as designed: start state, layout, hints, the error guard, closing.
#include "WindowFixture.h"

#include "components/application/DefaultErrorBox.h"
#include "components/base/Exceptions.h"

#include <QSignalSpy>

namespace {

using MainWindow = WindowFixture;

TEST_F(MainWindow, StartsAsDesigned)
{
    EXPECT_EQ(form->Caption(), "Sequora");
    // The resize test computes the list's growth from this 409 x 208, so the two have to change
    // together.
    EXPECT_EQ(form->size(), QSize(409, 208));
    EXPECT_TRUE(form->ShowingList) << "set at the first activation";
    EXPECT_FALSE(form->MuteOn);
    EXPECT_EQ(form->Lista->Count(), 0);
    EXPECT_EQ(form->Lista->ItemIndex(), -1);
    EXPECT_EQ(form->Label1->Caption(), "");
    // focusWidget() is null while no window of the application is active, so this line also needs
    // the form to have been activated before the test body runs.
    EXPECT_EQ(QApplication::focusWidget(), form->Lista);
    EXPECT_EQ(form->Timer1->Interval(), 10);
    EXPECT_TRUE(form->Timer1->Enabled());
}

// What a person sees of the layout at any size: the title strip along the top, the control
// panel along the bottom, the button columns at the sides and the list filling the rest, the
// five covering the window without gaps or overlaps; in the control panel the transport
// pictures, the slider and the right-hand buttons side by side, each shown and none cut.
void ExpectTiledLayout(const TForm1& form)
{
    const QRect client = form.rect();
    const std::vector<QWidget*> regions{form.Panel1, form.Panel5, form.Panel3, form.Panel2, form.Lista};
    QRegion covered;
    for (QWidget* region : regions) {
        // Each region is tested against the union of those before it, so the check has to come
        // before the region is added; afterwards it would overlap itself.
        EXPECT_FALSE(covered.intersects(region->geometry())) << region->metaObject()->className() << " overlaps";
        covered += region->geometry();
    }
    // Equality fails on a gap and also on a panel that reaches outside the window, since the union
    // would then be larger than the client area.
    EXPECT_EQ(covered, QRegion(client)) << "the window is covered without gaps";
    EXPECT_EQ(form.Panel1->geometry().top(), client.top());
    EXPECT_EQ(form.Panel1->width(), client.width());
    EXPECT_EQ(form.Panel5->geometry().bottom(), client.bottom());
    EXPECT_EQ(form.Panel5->width(), client.width());
    // Only the outer edges of the side columns are pinned here; their heights follow from the
    // tiling check above.
    EXPECT_EQ(form.Panel3->geometry().left(), client.left());
    EXPECT_EQ(form.Panel2->geometry().right(), client.right());

    const QRect panel = form.Panel5->rect();
    const std::vector<QWidget*> row{form.Panel6, form.Slider, form.Panel4};
    for (std::size_t i = 0; i < row.size(); ++i) {
        // geometry() is in the parent's coordinates, so this comparison holds only while the three
        // are direct children of Panel5.
        EXPECT_TRUE(panel.contains(row[i]->geometry())) << row[i]->metaObject()->className() << " is cut";
        EXPECT_TRUE(row[i]->isVisibleTo(&form)) << row[i]->metaObject()->className() << " is hidden";
        if (i > 0) {
            // QRect::right() is the last column inside the rectangle: a control 100 wide at x 0
            // ends at 99, and a neighbour starting at 100 passes.
            EXPECT_LE(row[i - 1]->geometry().right(), row[i]->geometry().left()) << "left to right";
        }
    }
}

TEST_F(MainWindow, AlignedPanelsTakeTheirDesignedPlaces)
{
    ExpectTiledLayout(*form);
    EXPECT_EQ(form->Panel5->height(), 55) << "the control panel is the compact strip's height";
}

// The designed face: the title fills its designed box of 133 x 13 within a few pixels, and a
// two-digit counter fits the panel it is placed on, as designed.
TEST_F(MainWindow, TheFontFillsTheDesignedBoxes)
{
    // Accepts 127 to 139 pixels. The font family is printed on failure because a substituted font
    // changes the width.
    EXPECT_NEAR(form->Label2->width(), 133, 6) << form->Label2->font().family().toStdString();
    EXPECT_EQ(form->Label2->height(), 13);
    EXPECT_TRUE(ShowsWhole(form->Label2)) << "the title shows whole";
    form->Label1->SetCaption("  Clip 10/12");
    // Panel7's last column, width - 1, is mapped into Panel5's coordinates to match the label's
    // geometry, and right() is inclusive too.
    EXPECT_LE(form->Label1->geometry().right(), form->Panel7->mapTo(form->Panel5, QPoint(form->Panel7->width() - 1, 0)).x());
}

TEST_F(MainWindow, TheClipCounterShowsWholeAtTheDesignedSize)
{
    for (const char* counter : {"  Clip 1/1", "  Clip 10/12", "  Clip 999/1000", "  Clip 65535/65535",
                                "  Clip 1000000/1000000"}) {
        form->Label1->SetCaption(counter);
        EXPECT_TRUE(ShowsWhole(form->Label1)) << counter;
        // The label's geometry is read as Panel5 coordinates, so each button's rectangle is mapped
        // there before the two are compared.
        for (QWidget* button : std::initializer_list<QWidget*>{form->ChangeVisib, form->SpeedButton3, form->SpeedButton9})
            EXPECT_FALSE(form->Label1->geometry().intersects(QRect(button->mapTo(form->Panel5, QPoint()), button->size())))
                << counter << " covers a button";
    }
}

TEST_F(MainWindow, AlignedPanelsFollowTheWindowsSize)
{
    // Has to be read before the resize, or there is no designed size left to compare with.
    const QSize listBefore = form->Lista->size();
    form->resize(600, 300);
    ExpectTiledLayout(*form);
    // The list must grow by 191 x 92, the window's whole gain, which means the panels around it
    // keep their thickness.
    EXPECT_EQ(form->Lista->size(), listBefore + QSize(600 - 409, 300 - 208)) << "the list takes what the window gains";
    // A panel flush with the edge would end at width - 1, so width - 2 leaves one free column at
    // the right.
    EXPECT_EQ(form->Panel4->geometry().right(), form->Panel5->width() - 2) << "the right-hand buttons follow the right edge";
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
    // The tooltip is what Qt displays, so an empty text here means that nothing pops up, whatever
    // the control's Hint holds.
    for (const auto& [control, text] : hints)
        EXPECT_EQ(control->toolTip(), text) << control->metaObject()->className();
    EXPECT_EQ(form->SpeedButton6->Hint(), "Sposta giu") << "the hint exists but never shows";
}

TEST_F(MainWindow, OnlyTheListTheSliderAndTheTrackBarTakeTheFocus)
{
    for (QWidget* button : std::initializer_list<QWidget*>{form->SpeedButton5, form->SpeedButton8, form->VideoAvanti,
                                                            form->ChangeVisib, form->volumeon})
        EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);
    // Relies on the list having the focus from the start.
    Click(form->SpeedButton5);
    EXPECT_EQ(QApplication::focusWidget(), form->Lista) << "a speed button leaves the focus where it was";
}

TEST_F(MainWindow, ChiudiClosesTheWindow)
{
    Click(form->SpeedButton3);
    // The form is still used after the click, so closing must hide the window and not delete it.
    EXPECT_FALSE(form->isVisible());
}

TEST_F(MainWindow, AnEscapingErrorShowsTheErrorBoxAndTheProgramGoesOn)
{
    // The list starts empty, so asking for entry 7 throws out of the click handler.
    form->SpeedButton5->OnClick = [this](TObject*) { form->Lista->Entry(7); };
    Click(form->SpeedButton5);
    Click(form->SpeedButton5);
    // An assertion that stops the test, because the lines below index the first box. Two boxes for
    // two clicks show that the first error did not stop later clicks from being handled.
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
    // The last character decides. Space, '!', ')' and '-' sort before the full stop (0x2E) and get
    // nothing, while '/' (0x2F), ':', digits and letters get one. The byte 0xE9 counts as 233, so
    // a comparison of signed characters would see it as negative and fail that case. An empty
    // message has no last character and stays empty.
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
