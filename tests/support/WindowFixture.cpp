/*
 * Builds a fresh main window over the fakes for each test and drives it with synthetic mouse
 * events. The mixer is set up before the form and outlives it.
 */
#include "WindowFixture.h"

#include <QApplication>
#include <QLabel>

std::vector<FakeMixerDevice::Line> WindowFixture::MixerLines() const
{
    FakeMixerDevice::Line line;
    line.channels = 2;
    line.controls = {VolumeControl({30000, 30000}), MuteControl(0)};
    return {line};
}

void WindowFixture::SetUp()
{
    // Asked for here and not in a constructor, where a test's override would not be called yet.
    const std::vector<FakeMixerDevice::Line> lines = MixerLines();
    mixer = std::make_unique<ScopedFakeMixer>(lines, !lines.empty());
    form = std::make_unique<TForm1>();
    form->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
}

void WindowFixture::TearDown()
{
    // The form goes first: a mixer device closing with it calls back into the scope.
    form.reset();
    mixer.reset();
}

void WindowFixture::FillList(const std::vector<std::string>& entries, int current)
{
    for (const std::string& entry : entries)
        form->Lista->Append(entry);
    // Set after the entries are in, so that the index has something to point at.
    form->Lista->SetItemIndex(current);
}

void WindowFixture::Click(QWidget* control)
{
    QTest::mouseClick(control, Qt::LeftButton, {}, control->rect().center());
}

bool WindowFixture::ShowsWhole(const QLabel* label)
{
    // The visible region shrinks wherever a parent clips the label or a sibling covers it, so
    // equality means nothing is hidden.
    return label->width() >= label->fontMetrics().horizontalAdvance(label->text())
           && label->visibleRegion() == QRegion(label->rect());
}

void WindowFixture::DoubleClick(QWidget* control)
{
    const QPoint at = control->rect().center();
    // A double click as the window system delivers it: press, release, double-click press, release.
    QTest::mousePress(control, Qt::LeftButton, {}, at);
    QTest::mouseRelease(control, Qt::LeftButton, {}, at);
    QTest::mouseDClick(control, Qt::LeftButton, {}, at);
    QTest::mouseRelease(control, Qt::LeftButton, {}, at);
}
