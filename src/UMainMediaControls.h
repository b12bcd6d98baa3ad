#pragma once
// The main window's answer to the desktop's media controls: each command runs the window's own
// handler of the control it stands for, so the list, the counter, the slider and the error box
// behave as for a click.

#include "desktop/MediaControls.h"

class TForm1;

class TForm1MediaControls : public MediaControls {
public:
    explicit TForm1MediaControls(TForm1& window) : form(window) {}

    void Play() override;
    void Pause() override;
    void Stop() override;
    void Next() override;
    void Previous() override;
    void SeekTo(int position) override;
    void OpenFile(const std::string& path) override;
    void Raise() override;
    void Quit() override;
    void SetVolume(int volume) override;

    Status PlaybackStatus() const override;
    std::string ClipFile() const override;
    int ClipLength() const override;
    int Position() const override;
    bool ShowsVideo() const override;
    bool CanPlay() const override;
    bool CanSeek() const override;
    bool CanGoNext() const override;
    bool CanGoPrevious() const override;
    bool HasMixer() const override;
    int Volume() const override;

private:
    TForm1& form;
};
