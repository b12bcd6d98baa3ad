// What a screen reader says of the controls that show no hint or caption of their own. The
// buttons and pictures are named by their hints and captions; these are the rest.
#include "UMain.h"

#include "components/controls/Accessibility.h"

void TForm1::DescribeControls()
{
    Lista->setAccessibleName(Label2->Caption());     // the title shown above it
    Slider->setAccessibleName("Posizione");
    Label1->setAccessibleName("Contatore clip");
    NameLayoutToggle();
    // The two mute buttons take turns in one place: the one showing tells whether sound is off.
    SetAccessibleToggle(volumeon, false);
    SetAccessibleToggle(volumeoff, true);
}

// The toggle's name says what a press does, as its hint does once shown.
void TForm1::NameLayoutToggle()
{
    ChangeVisib->setAccessibleName(Lista->isHidden() ? "Visualizza la lista escuzione" : "Riduci a pannello");
}
