#pragma once
// The program's command line: the files to open, the options the program answers itself
// (--help, --version), and Qt's own options (-platform, -display, -style, ...), which go on to
// the application. Read before anything else starts, so that a question about the program is
// answered without a window or a display.

#include <string>
#include <vector>

class TCommandLine {
public:
    enum class Action { Run, ShowHelp, ShowVersion, Refuse };

    TCommandLine(int argc, char** argv);

    Action What() const { return action; }
    // Why the command line is refused, when it is.
    const std::string& Problem() const { return problem; }
    // The files, as the bytes the system handed over, in their order.
    const std::vector<std::string>& Files() const { return files; }
    // The program's name and Qt's own options, for the application object; they live as long
    // as this command line.
    int& QtArgumentCount() { return qtCount; }
    char** QtArguments() { return qtArguments.data(); }

    static std::string Usage();
    static std::string Version(const std::string& version);

private:
    // Takes the option at argv[index] when it is one of Qt's, with its value; returns how many
    // arguments it took (0 when it is not Qt's).
    int TakeQtOption(int argc, char** argv, int index);

    Action action = Action::Run;
    std::string problem;
    std::vector<std::string> files;
    std::vector<char*> qtArguments;
    int qtCount = 0;
};
