// The about dialog: opening it from the main window, every way of closing it, a fresh dialog
// for every showing, the window's events going on behind it, and its designed look.
#include "WindowFixture.h"

#include "DLGAbout.h"

#include <QApplication>
#include <QFile>
#include <QHelpEvent>
#include <QPointer>
#include <QScreen>
#include <QSet>
#include <QTimer>
#include <QToolTip>
#include <QtEndian>
#include <cstdlib>
#include <functional>

namespace {

// The click that opens the dialog does not return until the dialog has closed, so checks on the
// open dialog must run in a callback from inside its modal loop.
class AboutDialog : public WindowFixture {
protected:
    // Clicks "Info..." and runs `whileOpen` inside the dialog's modal loop once the dialog is
    // shown and active. Returns a pointer that tells whether that dialog object still exists.
    // A dialog that `whileOpen` leaves open is closed after a while, and the test fails.
    QPointer<TfmDlgAbout> OpenAbout(const std::function<void(TfmDlgAbout&)>& whileOpen)
    {
        // A QPointer turns null when its object is destroyed, so the caller can test it after the
        // dialog is gone without touching freed memory.
        QPointer<TfmDlgAbout> shown;
        bool opened = false;
        // The timer is set up before the click because its ticks are delivered by the modal loop
        // as well; that is how the test gets control while the click is still blocked.
        QTimer poll;
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            // Waiting for activation and running the callback both process events, so this slot
            // can be entered again before its first run ends. The flag, set before either of them,
            // keeps the callback to one run.
            if (opened || !fmDlgAbout || !fmDlgAbout->isVisible())
                return;
            opened = true;
            shown = fmDlgAbout;
            EXPECT_TRUE(QTest::qWaitForWindowActive(fmDlgAbout));
            whileOpen(*fmDlgAbout);
            // The callback has normally closed the dialog by now, and the global pointer is then
            // null. If it is still open, a delayed hide ends the modal loop so that the run does
            // not hang; the dialog is the context of that call, so destroying it first cancels the
            // call.
            if (fmDlgAbout && fmDlgAbout->isVisible())
                QTimer::singleShot(2000, fmDlgAbout, [] {
                    ADD_FAILURE() << "the dialog stayed open";
                    fmDlgAbout->hide();
                });
        });
        poll.start();
        // Blocks until the dialog closes. Whatever the callback captured by reference therefore
        // stays alive throughout, and the poll can be stopped straight after.
        Click(form->SpeedButton9);
        poll.stop();
        EXPECT_TRUE(opened) << "the dialog was never shown";
        return shown;
    }

    // Presses a key where the open dialog's keyboard focus is, as the user's keyboard would:
    // while the dialog is open, the window system gives no key to any other window. Sent to the
    // dialog's own focus widget, so that the test does not depend on when the window manager
    // makes the dialog the active window.
    static void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        // A failed ASSERT leaves only this helper, not the calling test. With no modal dialog
        // open, no key is sent.
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        QWidget* target = dialog->focusWidget() ? dialog->focusWidget() : dialog;
        QTest::keyClick(target, key, modifiers);
    }
};

// One way to close the dialog: the name labels failures, and the action must close the dialog it
// is given.
struct WayOut {
    const char* name;
    std::function<void(TfmDlgAbout&)> act;
};

TEST_F(AboutDialog, EveryWayOfPressingOkClosesAndFreesTheDialog)
{
    // Alt+O works through the mnemonic in the button's caption, "&OK". Return, Enter and Space
    // reach the button because it holds the focus.
    const std::vector<WayOut> waysOut{
        {"click", [](TfmDlgAbout& dialog) { Click(dialog.Button1); }},
        {"Return", [](TfmDlgAbout&) { Key(Qt::Key_Return); }},
        {"Enter", [](TfmDlgAbout&) { Key(Qt::Key_Enter); }},
        {"Space", [](TfmDlgAbout&) { Key(Qt::Key_Space); }},
        {"Alt+O", [](TfmDlgAbout&) { Key(Qt::Key_O, Qt::AltModifier); }},
    };
    for (const WayOut& way : waysOut) {
        SCOPED_TRACE(way.name);
        // Every way gets a showing of its own, so one way's outcome cannot hide another's. The
        // state before the action is checked inside the modal loop, the clean-up after it.
        const QPointer<TfmDlgAbout> dialog = OpenAbout([&](TfmDlgAbout& open) {
            EXPECT_EQ(QApplication::activeModalWidget(), &open) << "the main window takes no input";
            EXPECT_EQ(open.focusWidget(), open.Button1) << "the focus goes to OK";
            way.act(open);
        });
        // Two separate facts: the global pointer has been reset, and the object it pointed to has
        // been destroyed. Either could hold without the other.
        EXPECT_EQ(fmDlgAbout, nullptr);
        EXPECT_TRUE(dialog.isNull()) << "freed when it closes";
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}

TEST_F(AboutDialog, OtherKeysLeaveItOpenWithTheFocusOnOk)
{
    OpenAbout([](TfmDlgAbout& open) {
        // Escape closes a plain QDialog but must do nothing here. Tab and Backtab come back to OK
        // because nothing else takes the focus, and O without Alt is not the mnemonic.
        for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Tab, Qt::Key_O, Qt::Key_Backtab}) {
            Key(key);
            EXPECT_TRUE(open.isVisible()) << QKeySequence(key).toString().toStdString();
            EXPECT_EQ(open.focusWidget(), open.Button1);
        }
        Click(open.Button1);
    });
    EXPECT_EQ(fmDlgAbout, nullptr);
}

TEST_F(AboutDialog, EachShowingIsAFreshDialog)
{
    const QPointer<TfmDlgAbout> first = OpenAbout([](TfmDlgAbout& open) {
        // Leaves marks on the first dialog, a changed caption and a shifted position, which a
        // reused object would carry into the second showing.
        open.RxLabel1->SetCaption("changed");
        open.move(open.pos() + QPoint(40, 30));
        Click(open.Button1);
    });
    EXPECT_TRUE(first.isNull());
    const QPointer<TfmDlgAbout> second = OpenAbout([](TfmDlgAbout& open) {
        EXPECT_EQ(open.RxLabel1->Caption(), "Sequora");
        const QPoint screenCentre = QGuiApplication::primaryScreen()->geometry().center();
        // The distances along both axes are added, so two pixels in total are allowed for the
        // rounding of centres in whole pixels.
        EXPECT_LE((open.frameGeometry().center() - screenCentre).manhattanLength(), 2);
        Click(open.Button1);
    });
    EXPECT_TRUE(second.isNull());
}

TEST_F(AboutDialog, OpensCentredOnTheScreenWhereverTheMainWindowIs)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // The second place depends on the screen: at 1280 by 1024 it is (980, 874), close to the
    // bottom right corner. A dialog centred on its owner would fail at either place.
    for (const QPoint& place : {QPoint(0, 0), QPoint(screen.width() - 300, screen.height() - 150)}) {
        form->move(place);
        OpenAbout([&](TfmDlgAbout& open) {
            EXPECT_EQ(open.size(), QSize(340, 173));
            EXPECT_LE((open.frameGeometry().center() - screen.center()).manhattanLength(), 2)
                << "main window at " << place.x() << ", " << place.y();
            Click(open.Button1);
        });
    }
}

TEST_F(AboutDialog, TheTimerKeepsFollowingAPlayingClipBehindTheOpenDialog)
{
    dialogs.AnswerNext("clip.avi");
    Click(form->SpeedButton4);
    int ticks = 0;
    // The original handler is kept and called from the counting one, so the slider still follows
    // the clip while the ticks are counted.
    const TNotifyEvent followPosition = form->Timer1->OnTimer;
    form->Timer1->OnTimer = [&](TObject* sender) {
        ++ticks;
        followPosition(sender);
    };
    OpenAbout([&](TfmDlgAbout& open) {
        // Ticks from before the dialog opened are left out; with 7 at opening, the wait needs at
        // least 12.
        const int atOpening = ticks;
        Media().Advance(400);
        // Both conditions must hold at the same moment: five more ticks show that the timer runs
        // inside the modal loop, and the slider at 400 that its handler does its work there.
        EXPECT_TRUE(QTest::qWaitFor([&] { return ticks - atOpening >= 5 && form->Slider->Value() == 400; }, 5000))
            << ticks - atOpening << " ticks inside the modal loop, the slider at " << form->Slider->Value();
        Click(open.Button1);
    });
}

// The dialog as designed, made directly with the main window as its owner.
class AboutLayout : public WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        dialog = std::make_unique<TfmDlgAbout>(form.get());
    }
    void TearDown() override
    {
        // The main window is the dialog's Qt parent and would delete it as a child. Resetting the
        // pointer before the base class tears down keeps the dialog from being deleted twice.
        dialog.reset();
        WindowFixture::TearDown();
    }
    std::unique_ptr<TfmDlgAbout> dialog;
};

TEST_F(AboutLayout, WindowSettings)
{
    EXPECT_EQ(dialog->Caption(), "Informazioni su Sequora");
    EXPECT_EQ(dialog->size(), QSize(340, 173));
    EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize()) << "a fixed-size dialog frame";
    EXPECT_EQ(dialog->BorderStyle(), TFormBorderStyle::bsDialog);
    const Qt::WindowFlags flags = dialog->windowFlags();
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Dialog);
    EXPECT_FALSE(flags & (Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(dialog->parentWidget(), form.get()) << "owned by the main window";
}

TEST_F(AboutLayout, ComponentsInTheirDesignedOrderAndPlaces)
{
    // Listed from the bottom of the stack to the top. A width of 0 marks a label whose size comes
    // from its text, so only its position is compared.
    const std::vector<std::pair<QWidget*, QRect>> designed{
        {dialog->Bevel1, {160, 8, 174, 113}},  {dialog->Image1, {8, 7, 142, 114}},
        {dialog->Label1, {168, 80, 0, 13}},    {dialog->RxLabel1, {168, 16, 0, 26}},
        {dialog->Button1, {256, 139, 76, 25}}, {dialog->Label2, {168, 40, 0, 13}},
        {dialog->Bevel2, {8, 128, 327, 2}},    {dialog->Label3, {168, 96, 0, 13}},
    };
    // Qt keeps child widgets in stacking order, the lowest first, and raising or lowering one
    // moves it in this list.
    QList<QWidget*> stacking;
    for (QObject* child : dialog->children())
        if (auto* widget = qobject_cast<QWidget*>(child))
            stacking.append(widget);
    // Must stop the test on a mismatch, since the loop below indexes both lists with the same
    // counter.
    ASSERT_EQ(stacking.size(), int(designed.size()));
    for (size_t i = 0; i < designed.size(); ++i) {
        const auto& [control, rect] = designed[i];
        SCOPED_TRACE(control->metaObject()->className() + std::to_string(i));
        EXPECT_EQ(stacking[int(i)], control) << "later components lie above earlier ones";
        EXPECT_EQ(control->pos(), rect.topLeft());
        if (rect.width() > 0) {
            EXPECT_EQ(control->size(), rect.size());
        }
        // Compares two truths, so it fails both when OK refuses the focus and when another control
        // accepts it.
        EXPECT_EQ(control->focusPolicy() != Qt::NoFocus, control == dialog->Button1)
            << "OK is the only control that takes the focus";
    }
}

TEST_F(AboutLayout, TextsFitInsideTheFrameAboveTheRule)
{
    // Takes off two pixels on each side for the bevel's own lines: {160, 8, 174, 113} becomes
    // {162, 10, 170, 109}. Its last row is 118, above the rule at 128.
    const QRect frame = dialog->Bevel1->geometry().adjusted(2, 2, -2, -2);
    for (TLabel* label : {dialog->Label1, static_cast<TLabel*>(dialog->RxLabel1), dialog->Label2, dialog->Label3}) {
        SCOPED_TRACE(label->Caption().toStdString());
        EXPECT_FALSE(label->Caption().isEmpty());
        EXPECT_TRUE(frame.contains(label->geometry())) << "sized to its text, inside the frame";
    }
    EXPECT_EQ(dialog->RxLabel1->Caption(), "Sequora");
    EXPECT_EQ(dialog->Label2->Caption(), "Freeware");
    EXPECT_EQ(dialog->Button1->Caption(), "&OK");
}

TEST_F(AboutLayout, FontsAndColours)
{
    const QFont title = dialog->RxLabel1->font();
    EXPECT_TRUE(title.bold());
    EXPECT_EQ(title.pointSize(), 18);
    EXPECT_EQ(title.styleHint(), QFont::Serif);
    EXPECT_EQ(dialog->RxLabel1->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    for (TLabel* label : {dialog->Label1, dialog->Label2, dialog->Label3}) {
        EXPECT_TRUE(label->font().bold());
        EXPECT_EQ(label->font().pointSize(), 8);
        EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(255, 0, 0));
        EXPECT_FALSE(label->autoFillBackground()) << "transparent";
    }
    EXPECT_FALSE(dialog->Button1->font().bold());
    EXPECT_EQ(dialog->Button1->font().pointSize(), 8);
}

TEST_F(AboutLayout, PointingAtThePictureShowsItsOwnTooltip)
{
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    const QPoint at = dialog->Image1->rect().center();
    // The event is sent directly, so the test needs no real pointer and no hover delay. It carries
    // the same point twice, in the picture's coordinates and in the screen's.
    QHelpEvent help(QEvent::ToolTip, at, dialog->Image1->mapToGlobal(at));
    QApplication::sendEvent(dialog->Image1, &help);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_FALSE(QToolTip::text().isEmpty());
    EXPECT_EQ(QToolTip::text(), dialog->Image1->Hint());
    // The tooltip belongs to the whole application and would otherwise stay up after this test.
    QToolTip::hideText();
}

// The picture resource read byte for byte: its header says what the design asks for.
TEST(AboutPicture, IsAn8BitPalettedUncompressedBitmapOf261By369)
{
    QFile file(":/about.bmp");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The two BMP headers take 14 + 40 = 54 bytes and the palette 256 entries of 4 bytes, so at
    // least 1078 bytes are needed. Stopping here keeps the fixed offsets below inside the data.
    ASSERT_GE(bytes.size(), 54 + 256 * 4);
    // Both readers take little-endian values from any byte offset, aligned or not, whatever the
    // byte order of the machine.
    const auto u16 = [&](int at) { return qFromLittleEndian<quint16>(bytes.constData() + at); };
    const auto i32 = [&](int at) { return qFromLittleEndian<qint32>(bytes.constData() + at); };
    EXPECT_EQ(bytes.left(2), "BM");
    EXPECT_EQ(i32(18), 261);
    EXPECT_EQ(i32(22), 369);
    EXPECT_EQ(u16(28), 8) << "bits per pixel";
    EXPECT_EQ(i32(30), 0) << "no compression";
    // In a BMP header a colour count of 0 stands for the full palette of the bit depth, so both
    // values mean 256 here.
    EXPECT_TRUE(i32(46) == 0 || i32(46) == 256) << "a full 256-colour palette";
    // BMP rows are padded to a multiple of 4 bytes: 261 becomes 264, and 369 rows take 97416
    // bytes. The field at offset 10 says where they begin; from 1078 the file would be 98494 bytes
    // long.
    const int stride = (261 + 3) / 4 * 4;
    EXPECT_EQ(bytes.size(), i32(10) + stride * 369);

    const QImage picture(":/about.bmp");
    EXPECT_EQ(picture.format(), QImage::Format_Indexed8);
    EXPECT_EQ(picture.colorCount(), 256);
    // Every third pixel of every third row is enough: 87 by 123 samples, which must hit at least
    // 16 different palette entries.
    QSet<int> used;
    for (int y = 0; y < picture.height(); y += 3)
        for (int x = 0; x < picture.width(); x += 3)
            used.insert(picture.pixelIndex(x, y));
    EXPECT_GE(used.size(), 16) << "a picture, not a blank";
}

// How far apart two images of the same size are: the mean of the channel differences.
double MeanDifference(const QImage& a, const QImage& b)
{
    // The second image is read at the first one's coordinates, so the sizes must match and must
    // not be empty.
    double total = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
            total += std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) + std::abs(p.blue() - q.blue());
        }
    // Three channels per pixel give a result from 0 to 255; pure red against black everywhere
    // gives 255 / 3 = 85.
    return total / (3.0 * a.width() * a.height());
}

TEST_F(AboutLayout, ThePictureIsStretchedToFillItsBox)
{
    const QImage shown = dialog->Image1->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), QSize(142, 114));
    const QImage whole = QImage(":/about.bmp").convertToFormat(QImage::Format_RGB32);
    const QImage stretched = whole.scaled(142, 114, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // With its proportions kept, the picture would be only about 80 by 114, limited by the height.
    // The same corner of the shown picture is compared with it and must differ clearly.
    const QImage kept = whole.scaled(142, 114, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    EXPECT_LT(MeanDifference(shown, stretched), 6.0);
    EXPECT_GT(MeanDifference(shown.copy(QRect(QPoint(), kept.size())), kept), 12.0)
        << "the proportions are not kept";
}

// The shadowed label and the bevels, drawn without smoothing so that each pixel has one colour.
QImage Drawn(QWidget& widget)
{
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The first row and column where the colour appears, or -1, -1.
QPoint FirstOf(const QImage& image, const QColor& colour)
{
    QPoint first(-1, -1);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == colour) {
                // Rows are scanned from the top, so the first match settles y. A later row may
                // still reach further left, so x keeps shrinking: matches at (5, 2) and (3, 7)
                // give (3, 2).
                if (first.y() < 0)
                    first.setY(y);
                if (first.x() < 0 || x < first.x())
                    first.setX(x);
            }
    return first;
}

TEST(RxLabel, DrawsTheShadowOnePixelUpAndLeftUnderTheCaption)
{
    QWidget surface;
    // Black differs from both the caption's blue and the shadow's yellow, so the background is
    // never taken for either.
    SetBackground(&surface, TColor::clBlack);
    TRxLabel label(&surface);
    QFont font("DejaVu Serif");
    font.setPixelSize(20);
    font.setStyleStrategy(QFont::NoAntialias);
    label.setFont(font);
    label.SetFontColor(TColor::clBlue);
    label.SetShadowColor(TColor::clYellow);
    label.SetCaption("Sequora");
    const QSize text = label.fontMetrics().size(Qt::TextSingleLine, "Sequora");
    // The shadow size is left at its default of 1, hence one extra pixel each way.
    EXPECT_EQ(label.size(), text + QSize(1, 1)) << "sized to its text and its shadow";

    const QImage image = Drawn(label);
    const QPoint caption = FirstOf(image, QColor(0, 0, 255));
    const QPoint shadow = FirstOf(image, QColor(255, 255, 0));
    ASSERT_GE(caption.x(), 0);
    ASSERT_GE(shadow.x(), 0) << "the shadow shows where the caption does not cover it";
    EXPECT_EQ(shadow, caption - QPoint(1, 1));
    // The caption is the shadow moved one pixel down and right, drawn over it.
    for (int y = 0; y + 1 < image.height(); ++y)
        for (int x = 0; x + 1 < image.width(); ++x)
            if (image.pixelColor(x, y) == QColor(255, 255, 0)) {
                // A visible shadow pixel is part of a letter, and the same part of the caption
                // lies one step down and right: yellow at (4, 5) needs blue at (5, 6).
                ASSERT_EQ(image.pixelColor(x + 1, y + 1), QColor(0, 0, 255)) << x << ", " << y;
            }
}

struct BevelCase {
    const char* name;
    TBevelShape shape;
    TBevelStyle style;
    QSize size;
    // Pixels that must show the shadow and the highlight shade; negative counts from the far edge.
    std::vector<QPoint> shadow;
    std::vector<QPoint> highlight;
};

TEST(Bevel, DrawsSunkenAndRaisedEdges)
{
    // A frame is a double line, so its two shades lie side by side on every edge and swap when
    // raised. A box has single lines, shadow at the top and left, highlight at the bottom and
    // right. At 2 pixels high it shrinks to a rule of one row each.
    const std::vector<BevelCase> cases{
        {"lowered frame", TBevelShape::bsFrame, TBevelStyle::bsLowered, {40, 30},
         {{0, 0}, {20, 0}, {0, 15}, {-2, 15}, {20, -2}}, {{1, 1}, {20, 1}, {1, 15}, {-1, 15}, {20, -1}}},
        {"raised frame", TBevelShape::bsFrame, TBevelStyle::bsRaised, {40, 30},
         {{1, 1}, {20, 1}, {-1, 15}, {20, -1}}, {{0, 0}, {20, 0}, {-2, 15}, {20, -2}}},
        {"lowered rule", TBevelShape::bsBox, TBevelStyle::bsLowered, {60, 2},
         {{0, 0}, {30, 0}}, {{30, 1}, {-1, 1}}},
        {"lowered box", TBevelShape::bsBox, TBevelStyle::bsLowered, {40, 30},
         {{0, 0}, {0, 15}, {20, 0}}, {{-1, 15}, {20, -1}, {-1, -1}}},
    };
    for (const BevelCase& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget surface;
        SetBackground(&surface, TColor::clBlack);
        TBevel bevel(&surface);
        bevel.SetShape(c.shape);
        bevel.SetStyle(c.style);
        bevel.resize(c.size);
        const QImage image = Drawn(bevel);
        // Turns negative coordinates into distances from the far edge: in a width of 40, -1 is
        // column 39 and -2 is column 38.
        const auto at = [&](QPoint p) {
            return image.pixelColor(p.x() < 0 ? c.size.width() + p.x() : p.x(),
                                    p.y() < 0 ? c.size.height() + p.y() : p.y());
        };
        const QString shadow = bevel.palette().color(QPalette::Dark).name();
        const QString highlight = bevel.palette().color(QPalette::Light).name();
        // If the palette gave both shades the same colour, the checks below could not tell a
        // raised edge from a sunken one.
        ASSERT_NE(shadow, highlight);
        for (QPoint p : c.shadow)
            EXPECT_EQ(at(p).name(), shadow) << p.x() << ", " << p.y();
        for (QPoint p : c.highlight)
            EXPECT_EQ(at(p).name(), highlight) << p.x() << ", " << p.y();
        // The two-pixel rule has no inside to look at; in the taller cases the centre must still
        // show the black surface behind the bevel.
        if (c.size.height() > 4) {
            EXPECT_EQ(at({c.size.width() / 2, c.size.height() / 2}).name(), "#000000") << "the inside is not filled";
        }
    }
}

} // namespace
