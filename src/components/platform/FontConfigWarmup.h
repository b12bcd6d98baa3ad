#pragma once
// The system's font configuration loaded on a thread of its own while the application object is
// built, so that the window finds it ready when it first measures text instead of waiting for
// it (tens of files parsed and the font caches mapped). The thread is joined when this goes.

#include <thread>

class TFontConfigWarmup {
public:
    TFontConfigWarmup();
    ~TFontConfigWarmup();
    TFontConfigWarmup(const TFontConfigWarmup&) = delete;
    TFontConfigWarmup& operator=(const TFontConfigWarmup&) = delete;

private:
    std::thread loading;
};
