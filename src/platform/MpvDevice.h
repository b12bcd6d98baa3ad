#pragma once
// The media device on libmpv: one engine handle, its events drained on the window thread,
// the readings the position timer needs cached from observed properties.

#include "platform/MediaDevice.h"

#include <QObject>
#include <atomic>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>

struct mpv_handle;
struct mpv_event;

class MpvDevice : public QObject, public MediaDevice {
public:
    MpvDevice();
    ~MpvDevice() override;

    void Open(const std::string& fileName) override;
    void Close() override;
    void Play() override;
    void Pause() override;
    bool Resume() override;
    void Stop() override;
    void Seek(int ms) override;

    int Position() const override;
    int Length() const override { return lengthMs; }
    bool HasVideo() const override { return hasVideo; }

    // The absolute local path of a play list entry; nothing when the entry is empty or names
    // a URL or protocol ("scheme://...") rather than a file.
    static std::optional<std::string> LocalPath(const std::string& entry);
    // The address the engine is given for a local path: a file:// URL with every byte that
    // could mean something else to the engine escaped.
    static std::string FileUrl(const std::string& absolutePath);

    // Sends a command to the engine as its own window or keys would (tests act as the user
    // with it). False when the engine refused it or there is no engine.
    bool Command(std::initializer_list<const char*> args);

private:
    struct HandleCloser {
        void operator()(mpv_handle* handle) const;
    };
    using Handle = std::unique_ptr<mpv_handle, HandleCloser>;

    static void Wakeup(void* self);
    void EnsureHandle();
    void DropHandle();
    void Drain();
    void HandleEvent(const mpv_event& event);
    void ForgetClip();
    void LoseClip();

    void LoadOrThrow(const std::string& url);
    void StopAndWaitIdle();
    void WaitFor(int eventId);
    void SetPause(bool value);
    bool ReadFlag(const char* name);
    double ReadDouble(const char* name, double fallback);
    void RefreshPosition();

    Handle handle;
    std::atomic<bool> drainPosted{false};
    bool loaded = false;
    bool running = false;     // asked to play, and not yet at the end
    bool inOwnCommand = false; // file ends seen now are our own doing
    bool atEnd = false;
    int positionMs = 0;
    int lengthMs = 0;
    bool hasVideo = false;
};
