// Playing the clips of the play list, the transport pictures, moving through the list, and
// the position slider with its timer.
#include "UMain.h"

namespace {

// Never true on this platform (the player has no door), but the checks stay as designed.
bool DoorOpen(const TMediaPlayer& player)
{
    return player.Mode() == mpOpen;
}

} // namespace

// Opens the clip named in FileName (unless the device reports its door open), gives the slider
// the clip's range and plays from its start.
void TForm1::StartClip()
{
    if (!DoorOpen(*Player))
        Player->Open();
    Slider->SetMinValue(0);
    Slider->SetMaxValue(Player->Length());
    Slider->SetValue(0);
    Player->Play();
}

// The guarded step of the three commands that move through the list on request: a clip that
// cannot be opened or played is passed over without a message.
void TForm1::OpenCurrentEntry()
{
    try {
        if (DoorOpen(*Player))
            Player->Close();
        Player->FileName = Lista->Entry(Lista->ItemIndex());
        StartClip();
    } catch (const std::exception&) {
    }
}

void TForm1::ApriFileVideo1Click(TObject*)
{
    if (!OpenDialog1->Execute())
        return;
    if (DoorOpen(*Player))
        Player->Close();
    Player->FileName = OpenDialog1->FileName;
    Timer1->SetEnabled(true);
    StartClip();
    Lista->Append(OpenDialog1->FileName);
}

void TForm1::Image6Click(TObject*)
{
    if (Lista->Count() == 0)
        return;
    Player->FileName = Lista->Entry(Lista->ItemIndex());
    const TMPModes mode = Player->Mode();
    if (mode == mpPaused || mode == mpStopped) {
        Player->Play();
        Label1->SetCaption(Lista->ClipCounterText());
    } else {
        StartClip();
    }
}

void TForm1::Image5Click(TObject*)
{
    if (Lista->Count() > 0)
        Player->Pause();
}

void TForm1::Image7Click(TObject*)
{
    if (Lista->Count() == 0)
        return;
    Player->Stop();
    Player->SetPosition(0);
    Slider->SetValue(0);
}

void TForm1::Image1Click(TObject*)
{
    if (Lista->Count() == 0)
        return;
    Player->Back();
    Slider->SetValue(Player->Position());
}

void TForm1::Image3Click(TObject*)
{
    if (Lista->Count() == 0)
        return;
    Player->Step();
    Slider->SetValue(Player->Position());
}

void TForm1::VideoIndietroClick(TObject*)
{
    if (Lista->ItemIndex() <= 0)
        return;
    Lista->SetItemIndex(Lista->ItemIndex() - 1);
    OpenCurrentEntry();
    Label1->SetCaption(Lista->ClipCounterText());
}

void TForm1::VideoAvantiClick(TObject*)
{
    if (Lista->Count() < 2 || Lista->ItemIndex() + 1 >= Lista->Count())
        return;
    Lista->SetItemIndex(Lista->ItemIndex() + 1);
    OpenCurrentEntry();
    Label1->SetCaption(Lista->ClipCounterText());
}

void TForm1::ListaDblClick(TObject*)
{
    if (Lista->ItemIndex() != -1)
        OpenCurrentEntry();
    Label1->SetCaption(Lista->ClipCounterText());
}

// The move to the next entry when a clip has played to its end.
void TForm1::PlayerNotify(TObject*)
{
    if (Slider->Value() != Slider->MaxValue())
        return;
    if (Lista->ItemIndex() < 0)
        return;
    if (Lista->ItemIndex() >= Lista->Count() - 1)
        return;
    Lista->SetItemIndex(Lista->ItemIndex() + 1);
    if (DoorOpen(*Player))
        Player->Close();
    Player->FileName = Lista->Entry(Lista->ItemIndex());
    StartClip();
}

// The entry the automatic move would open if the clip now playing ran to its end; the player
// lets its device get it ready meanwhile.
std::string TForm1::EntryAfterCurrent() const
{
    const int next = Lista->ItemIndex() + 1;
    if (next <= 0 || next >= Lista->Count())
        return {};
    return Lista->Entry(next);
}

// Keys in the video window act as the window's controls: Space as "Pausa" while a clip plays
// or is paused and as "Play" otherwise, Right as "Avanti", Left as "Indietro"; the media keys
// as in the main window.
void TForm1::PlayerVideoKey(TObject*, TVideoKey Key)
{
    switch (Key) {
    case TVideoKey::PlayPause:
        if (Player->Mode() == mpPlaying || Player->Mode() == mpPaused)
            Image5Click(Image8);
        else
            Image6Click(Image4);
        break;
    case TVideoKey::Forward:
        Image3Click(Image10);
        break;
    case TVideoKey::Back:
        Image1Click(Image2);
        break;
    case TVideoKey::MediaPlay:
        PlayOrPause();
        break;
    case TVideoKey::MediaPause:
        Image5Click(Image8);
        break;
    case TVideoKey::MediaStop:
        Image7Click(Image9);
        break;
    case TVideoKey::MediaNext:
        VideoAvantiClick(VideoAvanti);
        break;
    case TVideoKey::MediaPrevious:
        VideoIndietroClick(VideoIndietro);
        break;
    }
}

// While a clip plays, the slider takes its position. Its range is StartClip's, with one
// exception made on purpose: a clip whose file gives no length, or a wrong one, has its
// length learnt as it plays, and the range follows that length here, before the position is
// taken; otherwise such a clip would stand at a wrong end (or none) and the list would move on
// too early or never. A clip whose length was known at the open keeps its range.
void TForm1::Timer1Timer(TObject*)
{
    if (Player->Mode() != mpPlaying)
        return;
    if (const int length = Player->Length(); length != Slider->MaxValue())
        Slider->SetMaxValue(length);
    Slider->SetValue(Player->Position());
}

void TForm1::SliderMouseDown(TObject*, TMouseButton, TShiftState, int, int)
{
    if (Lista->Count() > 0)
        Player->Stop();
}

void TForm1::SliderMouseUp(TObject*, TMouseButton, TShiftState, int, int)
{
    if (Lista->Count() == 0)
        return;
    Player->SetPosition(Slider->Value());
    Player->Play();
}
