// The volume track bar and the mute toggle over the first destination line of mixer 0.
#include "UMain.h"

#include "components/application/DialogHost.h"

namespace {
const int kDestination = 0;
const int kLineItself = -1;
const int kSameAsLeft = -1;
} // namespace

void TForm1::FormCreate(TObject*)
{
    if (Mixer->DestinationCount() > 0) {
        const int mute = ReadVolume();
        volumeoff->setVisible(mute == -1);
        volumeon->setVisible(mute != -1);
    } else {
        TrackBar->OnChange = nullptr;
        ShowNoMixerWarning();
    }
}

// With no destination line there is nothing to write to: the write is skipped, so the mute
// buttons still switch instead of failing on every click.
void TForm1::TrackBarChange(TObject*)
{
    if (Mixer->DestinationCount() == 0)
        return;
    Mixer->SetVolume(kDestination, kLineItself, TrackBar->Position(), kSameAsLeft, MuteOn ? 1 : 0);
}

void TForm1::volumeonClick(TObject*)
{
    MuteOn = true;
    TrackBarChange(this);
    volumeoff->setVisible(true);
    volumeon->setVisible(false);
}

void TForm1::volumeoffClick(TObject*)
{
    MuteOn = false;
    TrackBarChange(this);
    volumeoff->setVisible(false);
    volumeon->setVisible(true);
}

void TForm1::MixerControlChange(TObject*, std::uintptr_t, int)
{
    if (Mixer->DestinationCount() <= 0) {
        TrackBar->OnChange = nullptr;
        ShowNoMixerWarning();
        return;
    }
    ReadVolume();
}

// The sound server is back after it went away, or has come for the first time: the controls
// take up its volume and mute, and the track bar writes again, also after the no-mixer path
// took its handler away. The buttons and MuteOn follow the server's mute, so that the next write
// sends what the user sees.
void TForm1::MixerReconnect(TObject*)
{
    if (!TrackBar->OnChange)
        TrackBar->OnChange = [this](TObject* sender) { TrackBarChange(sender); };
    const int mute = ReadVolume();
    MuteOn = mute == 1;
    volumeoff->setVisible(mute != 0);
    volumeon->setVisible(mute == 0);
}

// Puts the track bar on the line's volume, or disables it when the line has none; returns the
// mute value read with it.
int TForm1::ReadVolume()
{
    int left, right, mute;
    bool volumeDisabled, muteDisabled;
    Mixer->GetVolume(kDestination, kLineItself, left, right, mute, volumeDisabled, muteDisabled);
    TrackBar->SetEnabled(left != -1);
    if (TrackBar->Enabled())
        TrackBar->SetPosition(left);
    return mute;
}

void TForm1::ShowNoMixerWarning()
{
    DialogHost::Current().ShowErrorMessage("Error", "Nessun mixer presente in questo sistema !");
}
