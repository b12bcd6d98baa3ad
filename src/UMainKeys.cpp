// The window's keys: the menu commands' usual keys, the keyboard's media keys, and the play
// list's own keys, each running the handler of the control it stands for. None of them moves
// the focus, and the controls that take the focus keep their own keys.
#include "UMain.h"

#include "components/controls/KeyBinding.h"

// "Play" when nothing plays, "Pausa" while a clip plays: the keyboard's play key is one key for
// both on most keyboards.
void TForm1::PlayOrPause()
{
    if (Player->Mode() == mpPlaying)
        Image5Click(Image8);
    else
        Image6Click(Image4);
}

void TForm1::BindKeys()
{
    const auto bind = [this](const QKeySequence& key, void (TForm1::*handler)(TObject*)) {
        BindWindowKey(this, this, key, [this, handler](TObject* sender) { (this->*handler)(sender); });
    };
    bind(QKeySequence(Qt::CTRL | Qt::Key_O),             &TForm1::ApriFileVideo1Click);
    bind(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O), &TForm1::AggiungiVideoAllaListaEsecuzione1Click);
    bind(QKeySequence(Qt::CTRL | Qt::Key_L),             &TForm1::ApriListaEsecuzione1Click);
    bind(QKeySequence(Qt::CTRL | Qt::Key_S),             &TForm1::SalvaListaesecuzione1Click);
    bind(QKeySequence(Qt::CTRL | Qt::Key_Q),             &TForm1::SpeedButton9Click);
    bind(QKeySequence(Qt::Key_MediaPause),               &TForm1::Image5Click);
    bind(QKeySequence(Qt::Key_MediaStop),                &TForm1::Image7Click);
    bind(QKeySequence(Qt::Key_MediaNext),                &TForm1::VideoAvantiClick);
    bind(QKeySequence(Qt::Key_MediaPrevious),            &TForm1::VideoIndietroClick);
    bind(QKeySequence(Qt::CTRL | Qt::Key_M),             &TForm1::ChangeVisibClick);
    bind(QKeySequence(Qt::Key_F1),                       &TForm1::InfosuSequora1Click);
    for (Qt::Key key : {Qt::Key_MediaPlay, Qt::Key_MediaTogglePlayPause})
        BindWindowKey(this, this, QKeySequence(key), [this](TObject*) { PlayOrPause(); });

    // While the play list has the focus.
    const auto bindList = [this](const QKeySequence& key, TObject* sender, void (TForm1::*handler)(TObject*)) {
        BindControlKey(Lista, sender, key, [this, handler](TObject* from) { (this->*handler)(from); });
    };
    bindList(QKeySequence(Qt::Key_Return),             Lista,        &TForm1::ListaDblClick);
    bindList(QKeySequence(Qt::Key_Enter),              Lista,        &TForm1::ListaDblClick);
    bindList(QKeySequence(Qt::Key_Delete),             SpeedButton8, &TForm1::SpeedButton2Click);   // "elimina"
    bindList(QKeySequence(Qt::CTRL | Qt::Key_Up),      SpeedButton5, &TForm1::SpeedButton5Click);   // "Sposta su"
    bindList(QKeySequence(Qt::CTRL | Qt::Key_Down),    SpeedButton6, &TForm1::SpeedButton4Click);   // "Sposta giu"
}
