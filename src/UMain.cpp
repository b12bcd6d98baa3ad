#include "UMain.h"
TForm1* Form1 = nullptr;
TForm1::TForm1() { setWindowTitle("Sequora"); }
