#pragma once
// The main window's pictures, drawn by the program itself: the icon, the button glyphs (each a
// normal and a greyed image side by side) and the five transport pictures.

#include <QIcon>
#include <QPixmap>

namespace Artwork {

// The program's icon in every size the icon theme has it (the desktop's own files).
QIcon ProgramIcon();

// 32 x 16 glyphs: two 16 x 16 images, normal then greyed.
QPixmap MoveUpGlyph();
QPixmap MoveDownGlyph();
QPixmap OpenListGlyph();
QPixmap OpenVideoGlyph();
QPixmap AddVideoGlyph();
QPixmap SaveListGlyph();
// Drawn in the ink given: the raised buttons' face is the style's, light or dark.
QPixmap PreviousGlyph(const QColor& ink);
QPixmap NextGlyph(const QColor& ink);
QPixmap VolumeOnGlyph();
QPixmap VolumeOffGlyph();
QPixmap ToggleLayoutGlyph();
QPixmap InfoGlyph();
// A single 30 x 20 image.
QPixmap CloseGlyph();

// Transport pictures, transparent, about 32 x 22.
QPixmap StepBackPicture();
QPixmap PlayPicture();
QPixmap PausePicture();
QPixmap StopPicture();
QPixmap StepForwardPicture();

} // namespace Artwork
