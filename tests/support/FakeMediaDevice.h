#pragma once
// A media device for behaviour tests: clips are names with a length and a video flag, time
// moves only when the test calls Advance, and every call the player makes is counted.

#include "media/MediaDevice.h"

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>

class FakeMediaDevice : public MediaDevice {
public:
    struct Clip {
        int length = 1000;
        bool video = true;
        // Where the clip truly ends, for a clip whose file gives no length (0) or a wrong one;
        // -1 when the length is true. Its end is learnt as the engine does, when it gets there.
        int end = -1;
    };

    // Makes every player created from now on use a fake device with the default clips;
    // Last() is the device of the player made last. Undone when the fixture goes away.
    class Install {
    public:
        Install();
        ~Install();
        Install(const Install&) = delete;
        Install& operator=(const Install&) = delete;

    private:
        MediaDeviceFactory::Scoped fakes;
    };
    static FakeMediaDevice* Last();

    FakeMediaDevice();
    ~FakeMediaDevice() override;

    // Clips the device can open; "clip.avi" (1000 ms, video), "sound.wav" (1000 ms, no
    // video), "short.avi" (9 ms, video) and "picture.jpg" (0 ms, video) are there from the
    // start, and "broken.avi" fails with kOpenError.
    void AddClip(const std::string& name, Clip added) { clips[name] = added; }
    void AddUnopenable(const std::string& name, const std::string& error) { errors[name] = error; }
    static constexpr const char* kOpenError = "The file is not a video";

    // Moves the clock: a playing clip advances, and reports its end when it is there.
    void Advance(int ms);
    // The device learns a better length for the open clip while it plays, as the engine does
    // as it reads a file that gives none.
    void LearnLength(int ms);
    // The device loses its clip, as when the user closes the video window.
    void LoseClip(const std::string& failure = {});
    // The user presses one of the program's keys in the video window.
    void PressVideoKey(TVideoKey key) { listener->VideoKeyPressed(key); }
    // A device that refuses to resume after a pause.
    bool refuseResume = false;
    // An open waits this long for the engine, running the event loop with the user's input
    // held, as the real device does.
    int openWaitMs = 0;

    bool IsOpen() const { return !openName.empty(); }
    bool IsRunning() const { return running; }
    const std::string& OpenName() const { return openName; }
    int opens = 0, closes = 0, plays = 0, seeks = 0;
    // The file the player last said it would open next, as an engine would get it ready; a
    // clip that runs to its end with one prepared stands at the end of it "moved on", as the
    // engine does, and an open of that very file then counts as taken from the preparation.
    std::string prepared;
    int preparedOpens = 0;
    // Told of each open (its file name) and each play ("play"), as they come.
    std::function<void(const std::string& call)> OnCall;

    void Open(const std::string& fileName) override;
    void Close() override;
    void Play() override;
    void Pause() override;
    bool Resume() override;
    void Stop() override;
    void Seek(int ms) override;
    void Prepare(const std::string& fileName) override { prepared = fileName; }
    int Position() const override { return std::min(position, clip.length); }
    int Length() const override { return clip.length; }
    bool HasVideo() const override { return clip.video; }

private:
    std::map<std::string, Clip> clips;
    std::map<std::string, std::string> errors;
    std::string openName;
    Clip clip{0, false};
    int position = 0;
    bool running = false;
    bool movedOn = false;
};
