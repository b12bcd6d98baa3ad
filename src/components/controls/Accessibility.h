#pragma once
// What assistive technology (a screen reader, a switch access tool) learns of this library's
// controls, and what it may do with them. Pictures and speed buttons are buttons named by their
// hint or caption, and pressing one runs its click exactly as the mouse does; the position
// slider and the track bar report their value and range, and a value set on them moves them as
// the user's mouse does; a label given a name reports its text.
// Nothing of this changes what the controls look like or how they take the focus.

class QString;
class QWidget;

// Makes the interfaces above the ones assistive technology gets for these controls. Call once
// the application object exists.
void InstallAccessibility();

// Tells assistive technology that a control drawn by this library shows a new value.
void AnnounceValueChange(QWidget* control, int value);

// Marks a button as one of the two buttons of an on/off setting that take turns in one place:
// `checked` is the setting the button stands for while it shows.
void SetAccessibleToggle(QWidget* button, bool checked);

// The name assistive technology reads for a control, whatever its kind: the name given to it,
// else its hint (shown or not), else its caption without its accelerator mark.
QString AccessibleNameOf(const QWidget* control);
