// The main window as designed: its components, their placements, looks and texts, and the one
// table that binds their events to the handlers.
#include "UMain.h"

#include "UMainArtwork.h"

#include <QStyle>
#include <QStyleFactory>

namespace {

// The bounds are the designed ones; the alignment is set last, when the panel already has its size
// and look. Callers pass numbers that tile their parent exactly, so a changed width or height has
// to be carried into the neighbours too.
TPanel* BlackPanel(QWidget* parent, TAlign align, int left, int top, int width, int height)
{
    TPanel* panel = PlaceControl<TPanel>(parent, left, top, width, height);
    panel->SetColor(TColor::clBlack);
    panel->SetBevelOuter(TBevelCut::bvNone);
    panel->SetAlign(align);
    return panel;
}

// Turns the hint on for every button it makes, so a caller that wants none has to switch it off
// afterwards, as is done for SpeedButton6 and ChangeVisib. It also fixes the second argument of
// SetGlyph at 2, so a glyph needing another value is set up by hand, as SpeedButton3 is.
TSpeedButton* GlyphButton(QWidget* parent, int left, int top, int width, int height, const QPixmap& glyph,
                          const QString& hint, bool flat = true)
{
    auto* button = PlaceControl<TSpeedButton>(parent, left, top, width, height);
    button->SetFlat(flat);
    button->SetGlyph(glyph, 2);
    button->SetHint(hint);
    button->SetShowHint(true);
    return button;
}

// The caption says what the button does, so no hint is set, unlike in GlyphButton.
TSpeedButton* TextButton(QWidget* parent, int left, int top, int width, int height, const QString& caption)
{
    auto* button = PlaceControl<TSpeedButton>(parent, left, top, width, height);
    button->SetFlat(true);
    button->SetCaption(caption);
    button->SetFontColor(TColor::clBlue);
    return button;
}

// A control drawn by the style on a black panel: where the style's button face is too dark to
// see on black (a dark style), the control is drawn in Qt's plain style with its handle in the
// style's light text colour (dark styles draw their own handles in a fixed dark grey).
void StandOutOnBlack(QWidget* control)
{
    if (ContrastRatio(ToQColor(TColor::clBtnFace), ToQColor(TColor::clBlack)) >= 3)
        return;
    if (QStyle* plain = QStyleFactory::create("Fusion")) {
        plain->setParent(control);
        control->setStyle(plain);
    }
    QPalette palette = control->palette();
    palette.setColor(QPalette::Button, ToQColor(TColor::clBtnText));
    control->setPalette(palette);
}

TImage* Picture(QWidget* parent, int left, int top, int width, int height, const QPixmap& picture,
                const QString& hint)
{
    auto* image = PlaceControl<TImage>(parent, left, top, width, height);
    image->SetPicture(picture);
    image->SetHint(hint);
    image->SetShowHint(true);
    return image;
}

} // namespace

// The order matters. CreateComponents fills the pointers that SetActiveControl and BindEvents then
// use; BindEvents would otherwise write through pointers not yet set. DoCreate stays last: by then
// the components exist and OnCreate holds FormCreate.
TForm1::TForm1()
{
    SetCaption("Sequora");
    setWindowIcon(QIcon(Artwork::ProgramIcon()));
    SetBorderStyle(TFormBorderStyle::bsSizeable);
    SetDesignedBounds(141, 107, 409, 208);
    CreateComponents();
    SetActiveControl(Lista);
    BindEvents();
    BindKeys();
    DescribeControls();
    DoCreate();
}

void TForm1::CreateComponents()
{
    // Player is made before Timer1 because the timer's first sleeping state is read from
    // Player->Mode() further down.
    Player = new TMediaPlayer(this);
    OpenDialog1 = new TOpenDialog(this);
    OpenDialog1->Title = "Apri Video";
    // Label and pattern alternate, separated by bars: this string offers three choices, each with
    // its pattern after its label. A missing bar would shift all pairs after it.
    OpenDialog1->Filter = "AVI Files (*.avi)|*.avi|MOV Files (*.mov)|*.mov|JPEG Files (*.jpg)|*.jpg";
    SaveDialog1 = new TSaveDialog(this);
    SaveDialog1->Title = "Salva";
    SaveDialog1->Filter = "Lista Esecuzione (*.le)|*.le";
    OpenDialog2 = new TOpenDialog(this);
    OpenDialog2->Title = "Apri Lista";
    OpenDialog2->Filter = "Files Lista Esecuzione (*.le)|*.le";
    Timer1 = new TTimer(this);
    Timer1->SetInterval(10);
    // The position tick has nothing to do unless a clip plays, so the timer sleeps meanwhile.
    Timer1->SetSleeping(Player->Mode() != mpPlaying);
    // Keeps the timer in step with the player after the initial state set above. Timer1 must
    // already exist here, since the slot uses it without a check.
    Player->OnPlayingChange = [this](bool playing) { Timer1->SetSleeping(!playing); };
    // The following entry is worked out when the player asks, not stored beforehand, so changes
    // made to the list in the meantime count.
    Player->OnNextFileName = [this] { return EntryAfterCurrent(); };
    Mixer = new TAudioMixer(this, 0);

    // Has to run before the other two: it creates Panel1, Panel2, Panel3 and Panel5, which they
    // use as parents.
    PlaceWindowChildren();
    PlaceListPanels();
    PlaceControlPanel();
}

// The window's own children, later ones above earlier ones.
void TForm1::PlaceWindowChildren()
{
    // Fills what the panels leave of the designed 409 by 208 window: across from 49, where Panel3
    // ends, to 49 + 303 = 352, where Panel2 starts; down from 26, below Panel1, to 26 + 127 = 153,
    // where Panel5 starts.
    Lista = PlaceControl<TTextListBox>(this, 49, 26, 303, 127);
    Lista->SetAlign(TAlign::alClient);
    SetBackground(Lista, TColor::clActiveCaption);
    Lista->SetFontColor(TColor::clYellow);
    Lista->setCursor(Qt::PointingHandCursor);

    Panel1 = BlackPanel(this, TAlign::alTop, 0, 0, 409, 26);
    Panel2 = BlackPanel(this, TAlign::alRight, 352, 26, 57, 127);
    Panel3 = BlackPanel(this, TAlign::alLeft, 0, 26, 49, 127);
    // Not made with BlackPanel, so it keeps its default colour and bevel. Its children are placed
    // one pixel in from its edges: they start at 1, and their height is 55 - 2 = 53.
    Panel5 = PlaceControl<TPanel>(this, 0, 153, 409, 55);
    Panel5->SetAlign(TAlign::alBottom);
}

void TForm1::PlaceListPanels()
{
    Label2 = PlaceBoldLabel(Panel1, 50, 11, "Lista Esecuzione Video", TColor::clYellow);

    SpeedButton5 = GlyphButton(Panel2, 20, 59, 23, 22, Artwork::MoveUpGlyph(), "Sposta su");
    SpeedButton6 = GlyphButton(Panel2, 20, 83, 23, 22, Artwork::MoveDownGlyph(), "Sposta giu");
    // GlyphButton has just turned the hint on; the text stays set but is not shown.
    SpeedButton6->SetShowHint(false);
    SpeedButton8 = TextButton(Panel2, 2, 2, 54, 16, "elimina");
    cancella = TextButton(Panel2, 2, 20, 54, 16, "cancella");

    SpeedButton2 = GlyphButton(Panel3, 16, 73, 23, 22, Artwork::OpenListGlyph(), "Apri Lista Esecuzione");
    SpeedButton4 = GlyphButton(Panel3, 16, 1, 23, 22, Artwork::OpenVideoGlyph(), "Apri File Video");
    SpeedButton7 = GlyphButton(Panel3, 16, 25, 23, 22, Artwork::AddVideoGlyph(),
                               "Aggiungi Video Alla lista Esecuzione");
    SpeedButton10 = GlyphButton(Panel3, 16, 97, 23, 22, Artwork::SaveListGlyph(), "Salva Lista Esecuzione");
}

void TForm1::PlaceControlPanel()
{
    Slider = PlaceControl<TRxSlider>(Panel5, 152, 1, 125, 53);
    Slider->SetAlign(TAlign::alClient);
    Panel7 = BlackPanel(Slider, TAlign::alBottom, 0, 26, 125, 27);
    // The raised buttons draw their glyphs in the style's own text colour on its button face.
    const QColor buttonInk = ToQColor(TColor::clBtnText);
    VideoIndietro = GlyphButton(Panel7, 5, 2, 23, 20, Artwork::PreviousGlyph(buttonInk), "precedente", false);
    VideoAvanti = GlyphButton(Panel7, 32, 2, 23, 20, Artwork::NextGlyph(buttonInk), "successivo", false);
    Label1 = PlaceBoldLabel(Panel7, 58, 5, QString(), TColor::clYellow);

    Panel6 = BlackPanel(Panel5, TAlign::alLeft, 1, 1, 151, 53);
    Image2 = Picture(Panel6, 6, 2, 33, 21, Artwork::StepBackPicture(), "Indietro");
    Image4 = Picture(Panel6, 38, 2, 28, 23, Artwork::PlayPicture(), "Play");
    Image4->SetAutoSize(true);
    Image8 = Picture(Panel6, 62, 2, 25, 21, Artwork::PausePicture(), "Pausa");
    Image9 = Picture(Panel6, 86, 2, 29, 21, Artwork::StopPicture(), "Stop");
    Image10 = Picture(Panel6, 112, 2, 33, 21, Artwork::StepForwardPicture(), "Avanti");
    volumeon = GlyphButton(Panel6, 13, 24, 23, 22, Artwork::VolumeOnGlyph(), "Volume ON");
    volumeoff = GlyphButton(Panel6, 13, 24, 23, 22, Artwork::VolumeOffGlyph(), "Volume OFF");
    TrackBar = PlaceControl<TTrackBar>(Panel6, 37, 25, 105, 22);
    TrackBar->SetHint("Volume");
    TrackBar->SetShowHint(true);
    StandOutOnBlack(TrackBar);

    Panel4 = BlackPanel(Panel5, TAlign::alRight, 277, 1, 131, 53);
    ChangeVisib = GlyphButton(Panel4, 51, 1, 25, 19, Artwork::ToggleLayoutGlyph(), "Minimizza/Massimizza");
    ChangeVisib->SetShowHint(false);
    SpeedButton3 = PlaceControl<TSpeedButton>(Panel4, 78, 1, 25, 19);
    SpeedButton3->SetFlat(true);
    SpeedButton3->SetGlyph(Artwork::CloseGlyph(), 1);
    SpeedButton3->SetHint("Chiudi");
    SpeedButton3->SetShowHint(true);
    SpeedButton9 = GlyphButton(Panel4, 104, 1, 25, 19, Artwork::InfoGlyph(), "Info...");

    // The clip counter outgrows Panel7 once the list holds a hundred entries or so; it runs on
    // over the free black area of the panels to its right rather than being cut.
    Label1->DrawOnto(Panel5);
}

namespace {

// A handler of the window as an event slot.
template <class Form, class... Args>
auto Handler(Form* form, void (Form::*method)(Args...))
{
    // The slot's parameters are taken from the handler's own signature, so a row whose handler
    // does not fit the event fails to compile. The form is held as a plain pointer and used
    // without a check, so no slot may run once the form is gone.
    return [form, method](Args... args) { (form->*method)(args...); };
}

} // namespace

// The one binding table: each component event and the handler it runs. The names are the
// design's; where neither the component's nor the handler's says what the control is, the
// row ends with the name the user sees on it.
void TForm1::BindEvents()
{
    OnActivate               = Handler(this, &TForm1::FormActivate);
    OnCreate                 = Handler(this, &TForm1::FormCreate);
    // The same handler serves the window, most of its panels and the ChangeVisib button, so a
    // double click on free background does what that button does. Lista has a double click handler
    // of its own.
    OnDblClick               = Handler(this, &TForm1::ChangeVisibClick);
    Player->OnNotify         = Handler(this, &TForm1::PlayerNotify);
    Player->OnVideoKey       = Handler(this, &TForm1::PlayerVideoKey);
    Lista->OnDblClick        = Handler(this, &TForm1::ListaDblClick);
    Lista->OnDropFiles       = Handler(this, &TForm1::ListaDropFiles);
    Panel1->OnDblClick       = Handler(this, &TForm1::ChangeVisibClick);
    Panel2->OnDblClick       = Handler(this, &TForm1::ChangeVisibClick);
    SpeedButton5->OnClick    = Handler(this, &TForm1::SpeedButton5Click);   // "Sposta su"
    // Handler numbers do not follow component numbers: SpeedButton4Click belongs to this button,
    // while the button called SpeedButton4 runs ApriFileVideo1Click. Go by the row, not the name,
    // when changing a handler.
    SpeedButton6->OnClick    = Handler(this, &TForm1::SpeedButton4Click);   // "Sposta giu"
    SpeedButton8->OnClick    = Handler(this, &TForm1::SpeedButton2Click);   // "elimina"
    cancella->OnClick        = Handler(this, &TForm1::cancellaClick);
    Panel3->OnDblClick       = Handler(this, &TForm1::ChangeVisibClick);
    SpeedButton2->OnClick    = Handler(this, &TForm1::ApriListaEsecuzione1Click);
    SpeedButton4->OnClick    = Handler(this, &TForm1::ApriFileVideo1Click);
    SpeedButton7->OnClick    = Handler(this, &TForm1::AggiungiVideoAllaListaEsecuzione1Click);
    SpeedButton10->OnClick   = Handler(this, &TForm1::SalvaListaesecuzione1Click);
    Slider->OnDblClick       = Handler(this, &TForm1::ChangeVisibClick);
    // Of the slider's own actions, the press and the release are bound here, not its changes of
    // value; TrackBar is bound to OnChange instead.
    Slider->OnMouseDown      = Handler(this, &TForm1::SliderMouseDown);
    Slider->OnMouseUp        = Handler(this, &TForm1::SliderMouseUp);
    Panel7->OnDblClick       = Handler(this, &TForm1::ChangeVisibClick);
    VideoIndietro->OnClick   = Handler(this, &TForm1::VideoIndietroClick);
    VideoAvanti->OnClick     = Handler(this, &TForm1::VideoAvantiClick);
    Panel6->OnDblClick       = Handler(this, &TForm1::ChangeVisibClick);
    Image2->OnClick          = Handler(this, &TForm1::Image1Click);         // "Indietro"
    Image4->OnClick          = Handler(this, &TForm1::Image6Click);         // "Play"
    Image8->OnClick          = Handler(this, &TForm1::Image5Click);         // "Pausa"
    Image9->OnClick          = Handler(this, &TForm1::Image7Click);         // "Stop"
    Image10->OnClick         = Handler(this, &TForm1::Image3Click);         // "Avanti"
    Image10->OnDblClick      = Handler(this, &TForm1::ChangeVisibClick);
    volumeon->OnClick        = Handler(this, &TForm1::volumeonClick);
    volumeoff->OnClick       = Handler(this, &TForm1::volumeoffClick);
    TrackBar->OnChange       = Handler(this, &TForm1::TrackBarChange);
    Panel4->OnDblClick       = Handler(this, &TForm1::ChangeVisibClick);
    ChangeVisib->OnClick     = Handler(this, &TForm1::ChangeVisibClick);
    ChangeVisib->OnMouseMove = Handler(this, &TForm1::ChangeVisibMouseMove);
    SpeedButton3->OnClick    = Handler(this, &TForm1::SpeedButton9Click);   // "Chiudi"
    SpeedButton9->OnClick    = Handler(this, &TForm1::InfosuSequora1Click);
    // Runs only while the timer is awake, which CreateComponents ties to the player playing; work
    // needed at other times does not belong in this handler.
    Timer1->OnTimer          = Handler(this, &TForm1::Timer1Timer);
    Mixer->OnControlChange   = Handler(this, &TForm1::MixerControlChange);
    Mixer->OnReconnect       = Handler(this, &TForm1::MixerReconnect);
}

// --- Shell -----------------------------------------------------------------------------------

void TForm1::FormActivate(TObject*)
{
    // Set again at each activation, so whatever cleared the flag before, it is true once the
    // window becomes active.
    ShowingList = true;
}

// Bound to SpeedButton3, the "Chiudi" button; SpeedButton9 opens the info box instead.
void TForm1::SpeedButton9Click(TObject*)
{
    // Qt's close sends the window a close event, which can still be refused. The form object
    // itself belongs to main, which destroys it after the event loop has ended.
    close();
}
