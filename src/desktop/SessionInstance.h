#pragma once
// One program per desktop session: a later launch (a file manager's "Open with", a double click,
// `sequora x.avi` in a terminal) hands its files to the program that runs and ends, so that
// they join its play list instead of a second window playing over the first. Without a session
// bus every launch is a program of its own.

#include <QByteArrayList>
#include <QDBusConnection>
#include <QObject>
#include <functional>
#include <string>
#include <vector>

class TSessionInstance : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "io.github.sequora.Sequora")
public:
    static constexpr const char* kBusName = "io.github.sequora.Sequora";
    static constexpr const char* kObjectPath = "/io/github/sequora/Sequora";
    // How long a later launch waits for the running program to take its files.
    static constexpr int kHandOverTimeoutMs = 5000;

    // Claims the session's name for this program, on the session bus or the one given.
    TSessionInstance();
    explicit TSessionInstance(QDBusConnection bus);
    ~TSessionInstance() override;

    // False when another program of the session holds the name.
    bool First() const { return !otherRuns; }
    // Hands the files to the program that runs (relative names are made absolute here, where
    // they were given) and asks it to come to the front. True when it took them.
    bool HandOver(const std::vector<std::string>& files) const;

    // Where the program that runs takes what later launches hand over: it comes to the front,
    // and the files, when there are any, are taken as those handed over at start. What came
    // before there was a taker (while the window was being built) is handed to it now.
    using Taker = std::function<void(const std::vector<std::string>& files)>;
    void TakeHandedOver(Taker taker);

public slots:
    // The call a later launch makes.
    Q_SCRIPTABLE void Open(const QByteArrayList& files);

private:
    QDBusConnection bus;
    Taker take;
    std::vector<std::vector<std::string>> waiting;
    bool served = false;
    bool otherRuns = false;
};
