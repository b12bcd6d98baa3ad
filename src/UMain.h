#pragma once
#include <QWidget>
class TForm1 : public QWidget {
public:
    TForm1();
};
extern TForm1* Form1;
