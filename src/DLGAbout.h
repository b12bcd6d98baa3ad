#pragma once
// The about box: the program's name, "Freeware", a credit and a contact line beside a picture,
// and the "&OK" button that closes it. Made anew for every showing and freed when it closes.

#include "components/controls/Bevel.h"
#include "components/controls/Button.h"
#include "components/controls/Form.h"
#include "components/controls/Image.h"
#include "components/controls/Label.h"
#include "components/controls/RxLabel.h"

class TfmDlgAbout : public TForm {
public:
    explicit TfmDlgAbout(QWidget* owner);

    TBevel* Bevel1;
    TImage* Image1;
    TLabel* Label1;
    TRxLabel* RxLabel1;
    TButton* Button1;
    TLabel* Label2;
    TBevel* Bevel2;
    TLabel* Label3;

    void Button1Click(TObject* Sender);

private:
    void CreateComponents();
};

// The dialog while it is shown, null at every other time.
extern TfmDlgAbout* fmDlgAbout;
