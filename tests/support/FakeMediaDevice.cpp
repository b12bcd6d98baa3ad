/*
 * Plays clips that exist only as table entries, on a clock moved by Advance. Opening looks the
 * name up among the errors and then the clips; running to the end, learning a length or losing the
 * clip is reported to the listener. The device made last registers itself in lastMade, through
 * which tests reach it.
 */
#include "FakeMediaDevice.h"

#include "components/base/Exceptions.h"

#include "components/application/Events.h"

#include <QEventLoop>
#include <QTimer>
#include <algorithm>

namespace {
FakeMediaDevice* lastMade = nullptr;
}

FakeMediaDevice::Install::Install() : fakes([] { return std::make_unique<FakeMediaDevice>(); })
{
    lastMade = nullptr;
}

FakeMediaDevice::Install::~Install()
{
    lastMade = nullptr;
}

FakeMediaDevice* FakeMediaDevice::Last()
{
    return lastMade;
}

FakeMediaDevice::FakeMediaDevice()
{
    clips["clip.avi"] = {1000, true};
    clips["sound.wav"] = {1000, false};
    clips["short.avi"] = {9, true};
    clips["picture.jpg"] = {0, true};
    errors["broken.avi"] = kOpenError;
    lastMade = this;
}

FakeMediaDevice::~FakeMediaDevice()
{
    // An older device going away must not clear the pointer to a newer one.
    if (lastMade == this)
        lastMade = nullptr;
}

void FakeMediaDevice::Open(const std::string& fileName)
{
    // Checked before Close() resets movedOn and before the name is cleared; one preparation serves
    // a single open, even a failed one.
    if (movedOn && fileName == prepared)
        ++preparedOpens;
    prepared.clear();
    Close();
    ++opens;
    if (OnCall)
        OnCall(fileName);
    if (openWaitMs > 0) {
        const TEventHold hold;
        QEventLoop loop;
        QTimer::singleShot(openWaitMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    // A name in both tables fails. By now the old clip is closed and the open counted, so a
    // failure leaves the device closed.
    if (auto error = errors.find(fileName); error != errors.end())
        throw EMCIDeviceError(error->second);
    auto found = clips.find(fileName);
    if (found == clips.end())
        throw EMCIDeviceError("Unknown error code");
    openName = fileName;
    clip = found->second;
    position = 0;
}

void FakeMediaDevice::Close()
{
    // Closing twice counts once.
    if (!IsOpen())
        return;
    ++closes;
    openName.clear();
    clip = {0, false};
    position = 0;
    running = false;
    movedOn = false;
}

void FakeMediaDevice::Play()
{
    if (!IsOpen())
        return;
    ++plays;
    running = true;
    if (OnCall)
        OnCall("play");
}

void FakeMediaDevice::Pause()
{
    running = false;
}

bool FakeMediaDevice::Resume()
{
    if (refuseResume)
        return false;
    running = IsOpen();
    return running;
}

void FakeMediaDevice::Stop()
{
    running = false;
}

void FakeMediaDevice::Seek(int ms)
{
    ++seeks;
    running = false;
    // A seek leaves the end, so the next open no longer counts as prepared.
    movedOn = false;
    position = std::clamp(ms, 0, clip.length);
}

void FakeMediaDevice::Advance(int ms)
{
    if (!running)
        return;
    // Added in a wider type: a clip may be as long as the int range allows.
    const int end = clip.end >= 0 ? clip.end : clip.length;
    // At 900 of 1000 ms, a step of 200 stops at 1000.
    position = static_cast<int>(std::min<long long>(static_cast<long long>(position) + ms, end));
    if (position == end) {
        running = false;
        // At its end a clip stands at its length, learnt there when it played past it.
        if (end > clip.length)
            LearnLength(end);
        position = clip.length;
        // Set before the listener is told, which may open the next file from within the call.
        movedOn = !prepared.empty();
        if (listener)
            listener->ClipEnded();
    }
}

void FakeMediaDevice::LearnLength(int ms)
{
    clip.length = ms;
    if (listener)
        listener->LengthChanged();
}

void FakeMediaDevice::LoseClip(const std::string& failure)
{
    if (!IsOpen())
        return;
    // Closed first, so the listener finds no clip open.
    Close();
    if (listener)
        listener->ClipLost(failure);
}
