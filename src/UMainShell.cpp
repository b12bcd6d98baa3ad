// The switch between the full window and the compact strip docked along the bottom of the
// screen.
#include "UMain.h"

void TForm1::ChangeVisibClick(TObject*)
{
    if (ShowingList)
        ShowCompactStrip();
    else
        ShowFullWindow();
}

void TForm1::ShowCompactStrip()
{
    hide();
    SetAlign(TAlign::alBottom);
    Panel3->hide();
    Panel2->hide();
    Lista->hide();
    Panel1->hide();
    SetOuterHeight(55);
    SetBorderStyle(TFormBorderStyle::bsNone);
    ShowingList = false;
    NameLayoutToggle();
    show();
}

void TForm1::ShowFullWindow()
{
    hide();
    SetAlign(TAlign::alNone);
    Panel3->show();
    Panel2->show();
    Lista->show();
    Panel1->show();
    // The window manager places the window but keeps the size it is given, so it is given the
    // designed one: a client area of 409 x 208, in which the clip counter and the panels fit.
    SetOuterHeight(235);
    SetOuterWidth(417);
    SetPosition(TPosition::poDefault);
    SetBorderStyle(TFormBorderStyle::bsSizeable);
    ShowingList = true;
    NameLayoutToggle();
    show();
}

void TForm1::ChangeVisibMouseMove(TObject*, TShiftState, int, int)
{
    ChangeVisib->SetHint(ShowingList ? "Riduci a pannello" : "Visualizza la lista escuzione");
    ChangeVisib->SetShowHint(true);
}
