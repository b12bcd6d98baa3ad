#pragma once
// A main window shown offscreen and activated, over a fake media device and a fake mixer,
// with the dialog host answering for the user.

#include "FakeDialogs.h"
#include "FakeMediaDevice.h"
#include "FakeMixerDevice.h"
#include "UMain.h"

#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

class WindowFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The mixer's destination lines; one with a stereo volume and a mute control unless a
    // test says otherwise. An empty list is a system without a mixer.
    virtual std::vector<FakeMixerDevice::Line> MixerLines() const;

    FakeMediaDevice& Media() const { return *FakeMediaDevice::Last(); }
    FakeMixerDevice& MixerDevice() const { return *mixer->Device(); }

    // Fills the play list and makes `current` the current entry.
    void FillList(const std::vector<std::string>& entries, int current = 0);

    static void Click(QWidget* control);
    // Whether the label's whole caption shows: the label is as wide as its text, and no part of
    // it is cut by a parent or lies under another control.
    static bool ShowsWhole(const QLabel* label);
    static void DoubleClick(QWidget* control);

    FakeDialogs dialogs;
    FakeMediaDevice::Install media;
    std::unique_ptr<ScopedFakeMixer> mixer;
    std::unique_ptr<TForm1> form;
};
