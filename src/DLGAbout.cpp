// The about box as designed: its components, their placements, looks and texts.
#include "DLGAbout.h"

TfmDlgAbout* fmDlgAbout = nullptr;

// The pictures are compiled into a static library, whose resources the linker keeps only when
// they are registered by name.
static void RegisterResources()
{
    static const bool registered = [] {
        Q_INIT_RESOURCE(resources);
        return true;
    }();
    (void)registered;
}

namespace {

TBevel* Bevel(QWidget* parent, int left, int top, int width, int height, TBevelShape shape)
{
    TBevel* bevel = PlaceControl<TBevel>(parent, left, top, width, height);
    bevel->SetShape(shape);
    bevel->SetStyle(TBevelStyle::bsLowered);
    return bevel;
}

// Liberation Serif has the metrics of the designed Times New Roman, so the caption keeps to its
// 26 pixels above "Freeware"; DejaVu Serif stands in where it is missing.
QFont TitleFont()
{
    QFont font;
    font.setFamilies({"Liberation Serif", "DejaVu Serif"});
    font.setStyleHint(QFont::Serif);
    font.setPointSize(18);
    font.setBold(true);
    return font;
}

// The texts keep the design's red and blue. On a style's dark face they would not read, so
// there the box keeps the light face of the design.
void KeepTextsReadable(QWidget* box)
{
    const QColor face = ToQColor(TColor::clBtnFace);
    if (ContrastRatio(face, ToQColor(TColor::clRed)) >= 3 && ContrastRatio(face, ToQColor(TColor::clBlue)) >= 3)
        return;
    QPalette palette = box->palette();
    palette.setColor(QPalette::Window, QColor(0xF0, 0xF0, 0xF0));
    palette.setColor(QPalette::WindowText, Qt::black);
    box->setPalette(palette);
}

} // namespace

TfmDlgAbout::TfmDlgAbout(QWidget* owner) : TForm(owner)
{
    RegisterResources();
    SetCaption("Informazioni su Sequora");
    SetBorderStyle(TFormBorderStyle::bsDialog);
    SetPosition(TPosition::poScreenCenter);
    setFixedSize(340, 173);
    CreateComponents();
    KeepTextsReadable(this);
    SetActiveControl(Button1);
    Button1->setFocus();
    Button1->OnClick = [this](TObject* sender) { Button1Click(sender); };
    DoCreate();
}

// Created in their designed order: each lies above the ones before it.
void TfmDlgAbout::CreateComponents()
{
    Bevel1 = Bevel(this, 160, 8, 174, 113, TBevelShape::bsFrame);

    Image1 = PlaceControl<TImage>(this, 8, 7, 142, 114);
    Image1->SetPicture(QPixmap(":/about.bmp"));
    Image1->SetStretch(true);
    Image1->SetHint("Sequora - lettore video");
    Image1->SetShowHint(true);

    Label1 = PlaceBoldLabel(this, 168, 80, QString::fromUtf8("\u00A9 2026 Sequora"), TColor::clRed);

    RxLabel1 = PlaceControl<TRxLabel>(this, 168, 16, 108, 26);
    RxLabel1->setFont(TitleFont());
    RxLabel1->SetFontColor(TColor::clBlue);
    RxLabel1->SetCaption("Sequora");

    Button1 = PlaceControl<TButton>(this, 256, 139, 76, 25);
    Button1->SetCaption("&OK");

    Label2 = PlaceBoldLabel(this, 168, 40, "Freeware", TColor::clRed);
    Bevel2 = Bevel(this, 8, 128, 327, 2, TBevelShape::bsBox);
    Label3 = PlaceBoldLabel(this, 168, 96, "Lettore video per Linux", TColor::clRed);
}

// Closes this dialog, which is the one fmDlgAbout holds while it is shown.
void TfmDlgAbout::Button1Click(TObject*)
{
    Close();
}
