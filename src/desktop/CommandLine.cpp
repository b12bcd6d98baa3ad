/*
 * Sorts the program's arguments in one pass, from left to right, into file names, options for Qt
 * and an action for the caller. The constructor does all the work and hands each unrecognised dash
 * option to TakeQtOption, which either copies it for Qt or reports that it is not one of Qt's. The
 * pass ends early once the action is no longer Run, so the first help, version or refused option
 * decides the outcome.
 */
#include "desktop/CommandLine.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

namespace {

// Qt's own options (QGuiApplication, QApplication and the X11 backend), which Qt reads with one
// dash or two. Those that take a value take the next argument; the style sheet and the QML
// debugger also take one after "=".
constexpr std::array<std::string_view, 19> kQtOptionsWithValue = {
    "platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry", "geometry",
    "qwindowicon", "icon", "qwindowtitle", "title", "session", "display", "name", "style",
    "stylesheet", "visual", "ncols", "im", "inputstyle"};
constexpr std::array<std::string_view, 7> kQtFlags = {"reverse", "widgetcount", "nograb", "dograb",
                                                      "sync", "testability", "cmap"};
constexpr std::array<std::string_view, 3> kQtOptionsWithEquals = {"style=", "stylesheet=", "qmljsdebugger="};

template <std::size_t N>
bool Holds(const std::array<std::string_view, N>& names, std::string_view name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

} // namespace

TCommandLine::TCommandLine(int argc, char** argv)
{
    // Qt expects the program name in the first slot, so it is filled even when argc is 0.
    qtArguments.push_back(argc > 0 ? argv[0] : const_cast<char*>("sequora"));
    bool optionsEnded = false;
    for (int i = 1; i < argc && action == Action::Run; ++i) {
        const std::string_view argument = argv[i];
        // The size test comes first, so an empty argument is never indexed; it and a lone "-"
        // count as files.
        if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
            files.emplace_back(argument);
        } else if (argument == "--") {
            optionsEnded = true;
        } else if (argument == "-h" || argument == "--help") {
            action = Action::ShowHelp;
        } else if (argument == "--version") {
            action = Action::ShowVersion;
        } else if (const int taken = TakeQtOption(argc, argv, i); taken > 0) {
            // The loop's own increment covers one argument. For "-platform xcb" at i = 1, taken is
            // 2, i becomes 2 here and 3 for the next round.
            i += taken - 1;
        } else if (taken == 0) {
            action = Action::Refuse;
            problem = "unknown option '" + std::string(argument) + "'";
        }
    }
    // Counted before the closing null is added, as argc leaves out argv's terminator.
    qtCount = static_cast<int>(qtArguments.size());
    qtArguments.push_back(nullptr);
}

int TCommandLine::TakeQtOption(int argc, char** argv, int index)
{
    std::string_view name = argv[index];
    name.remove_prefix(name.starts_with("--") ? 2 : 1);
    const bool flag = Holds(kQtFlags, name);
    // The "=" is part of the prefix: "-style=fusion" is one argument and matches here, while
    // "-title=x" matches no table and is refused.
    const bool withEquals = std::any_of(kQtOptionsWithEquals.begin(), kQtOptionsWithEquals.end(),
                                        [name](std::string_view prefix) { return name.starts_with(prefix); });
    if (flag || withEquals) {
        // Only the pointer is kept, with its dashes, so argv must outlive this object.
        qtArguments.push_back(argv[index]);
        return 1;
    }
    if (!Holds(kQtOptionsWithValue, name))
        return 0;
    if (index + 1 >= argc) {
        // Returning 1 rather than 0 keeps this message; on 0 the constructor would replace it with
        // "unknown option".
        action = Action::Refuse;
        problem = "option '" + std::string(argv[index]) + "' needs a value";
        return 1;
    }
    qtArguments.push_back(argv[index]);
    // The value is not examined: in "-title --help" the second word becomes the title and no help
    // is shown.
    qtArguments.push_back(argv[index + 1]);
    return 2;
}

std::string TCommandLine::Usage()
{
    // This text is written by hand, so an option added to the constructor needs its line here too.
    return "Usage: sequora [OPTION]... [--] [FILE]...\n"
           "Plays video clips from a play list.\n"
           "\n"
           "Each FILE is taken into the play list in its order: a list file (a name ending\n"
           "in .le) adds its entries, any other file is added as one entry, and the first\n"
           "such file starts playing. Names after -- are files even when they begin with a\n"
           "dash. When Sequora already runs, the files go to the running player.\n"
           "\n"
           "Options:\n"
           "  -h, --help     show this help and exit\n"
           "      --version  show the name and version and exit\n"
           "Qt's own options (-platform NAME, -display DISPLAY, -style STYLE, ...) are taken\n"
           "as well.\n"
           "\n"
           "Keys in the main window:\n"
           "  Ctrl+O         open a video and play it\n"
           "  Ctrl+Shift+O   add videos to the list\n"
           "  Ctrl+L         open a list file\n"
           "  Ctrl+S         save the list\n"
           "  Ctrl+M         switch between the full window and the compact strip\n"
           "  F1             the about box\n"
           "  Ctrl+Q         close the program\n"
           "  media keys     play/pause, pause, stop, next and previous\n"
           "In the play list: Return plays the current entry, Delete removes it,\n"
           "Ctrl+Up and Ctrl+Down move it. Tab moves between the list, the position slider\n"
           "and the volume track bar.\n"
           "In the video window: Space plays and pauses, Right and Left step forward and\n"
           "back, f or a double click switches fullscreen and Esc leaves it.\n";
}

std::string TCommandLine::Version(const std::string& version)
{
    return "Sequora " + version + "\n";
}
