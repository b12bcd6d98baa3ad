// The desktop's media controls drive the window through its own handlers.
#include "UMainMediaControls.h"

#include "UMain.h"

void TForm1MediaControls::Play()
{
    form.Image6Click(form.Image4);
}

void TForm1MediaControls::Pause()
{
    form.Image5Click(form.Image8);
}

void TForm1MediaControls::Stop()
{
    form.Image7Click(form.Image9);
}

void TForm1MediaControls::Next()
{
    form.VideoAvantiClick(form.VideoAvanti);
}

void TForm1MediaControls::Previous()
{
    form.VideoIndietroClick(form.VideoIndietro);
}

// Press on the slider, thumb moved to the place, release.
void TForm1MediaControls::SeekTo(int position)
{
    form.SliderMouseDown(form.Slider, TMouseButton::mbLeft, Shift::ssLeft, 0, 0);
    form.Slider->SetValue(position);
    form.SliderMouseUp(form.Slider, TMouseButton::mbLeft, 0, 0, 0);
}

void TForm1MediaControls::OpenFile(const std::string& path)
{
    form.OpenHandedFile(path);
}

void TForm1MediaControls::Raise()
{
    form.setWindowState(form.windowState() & ~Qt::WindowMinimized);
    form.show();
    form.raise();
    form.activateWindow();
}

void TForm1MediaControls::Quit()
{
    form.SpeedButton9Click(form.SpeedButton3);
}

// A move of the track bar by the user; a disabled track bar takes none.
void TForm1MediaControls::SetVolume(int volume)
{
    if (!form.TrackBar->Enabled())
        return;
    form.TrackBar->SetPosition(volume);
    if (form.TrackBar->OnChange)
        form.TrackBar->OnChange(form.TrackBar);
}

MediaControls::Status TForm1MediaControls::PlaybackStatus() const
{
    switch (form.Player->Mode()) {
    case mpPlaying: return Status::Playing;
    case mpPaused: return Status::Paused;
    default: return Status::Stopped;
    }
}

std::string TForm1MediaControls::ClipFile() const
{
    return form.Player->OpenFileName();
}

int TForm1MediaControls::ClipLength() const
{
    return form.Player->Mode() == mpNotReady ? 0 : form.Player->Length();
}

int TForm1MediaControls::Position() const
{
    return form.Player->Position();
}

bool TForm1MediaControls::ShowsVideo() const
{
    return form.Player->ShowsVideo();
}

bool TForm1MediaControls::CanPlay() const
{
    return form.Lista->Count() > 0;
}

// The slider seeks only with entries in the list, and only within a range of the clip's own.
bool TForm1MediaControls::CanSeek() const
{
    return CanPlay() && ClipLength() > 0;
}

bool TForm1MediaControls::CanGoNext() const
{
    return form.Lista->ItemIndex() + 1 < form.Lista->Count();
}

bool TForm1MediaControls::CanGoPrevious() const
{
    return form.Lista->ItemIndex() > 0;
}

bool TForm1MediaControls::HasMixer() const
{
    return form.Mixer->DestinationCount() > 0;
}

int TForm1MediaControls::Volume() const
{
    return form.TrackBar->Position();
}
