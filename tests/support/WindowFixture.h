#pragma once
// A main window shown offscreen and activated, with the dialog host answering for the user.

#include "FakeDialogs.h"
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

    // Fills the play list and makes `current` the current entry.
    void FillList(const std::vector<std::string>& entries, int current = 0);

    static void Click(QWidget* control);
    static void DoubleClick(QWidget* control);

    FakeDialogs dialogs;
    std::unique_ptr<TForm1> form;
};
