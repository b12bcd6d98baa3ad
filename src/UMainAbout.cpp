// The main window's about command.
#include "DLGAbout.h"
#include "UMain.h"

#include <memory>

void TForm1::InfosuSequora1Click(TObject*)
{
    auto dialog = std::make_unique<TfmDlgAbout>(this);
    fmDlgAbout = dialog.get();
    dialog->ShowModal();
    fmDlgAbout = nullptr;
}
