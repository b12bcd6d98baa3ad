// The reference the whole-program benchmarks measure the player against: a bare Qt window of
// the main window's size, with nothing in it, shown the same way.
#include <QApplication>
#include <QWidget>
#ifdef WITH_ENGINE
#include <mpv/client.h>
#endif

int main(int argc, char** argv)
{
#ifdef WITH_ENGINE
    // Never true: the call only makes the engine's libraries load with the program.
    if (argc < 0)
        return static_cast<int>(mpv_client_api_version());
#endif
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Bare Qt window"));
    window.setGeometry(141, 107, 409, 208);
    window.show();
    return application.exec();
}
