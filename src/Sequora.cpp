// Program start: the application object, its title, the main window, the event loop.
#include "UMain.h"
#include "platform/Application.h"

#include <memory>

int main(int argc, char** argv)
{
    TApplication application(argc, argv);
    application.Initialize();
    application.SetTitle("Sequora");
    auto form = std::make_unique<TForm1>();
    Form1 = form.get();
    form->show();
    const int result = application.Run();
    Form1 = nullptr;
    return result;
}
