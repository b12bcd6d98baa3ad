#pragma once
// Asks the window manager for a frame with a caption bar that shows the caption text alone:
// no system menu, no icon, no caption buttons, sizeable by its frame. Does nothing outside X11.

class QWidget;

void RequestCaptionOnlyFrame(QWidget* window);
