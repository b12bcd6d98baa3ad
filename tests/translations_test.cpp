// Qt's own texts follow the system's language: the program started in Italian shows Qt's file
// dialog in Italian, and in the C locale in English. Each language runs in a child process, as
// the language is read once when the application starts.
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QProcess>
#include <QPushButton>
#include <gtest/gtest.h>
#include <cstdlib>

namespace {

// The texts of the buttons of Qt's open-file dialog, as the running program would show them.
QStringList FileDialogButtons()
{
    QFileDialog dialog(nullptr, "Apri Video");
    dialog.setOptions(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    QStringList texts;
    for (QAbstractButton* button : dialog.findChild<QDialogButtonBox*>()->buttons())
        texts << button->text().remove('&');
    texts.sort();
    return texts;
}

struct LanguageCase {
    const char* lang;
    QStringList buttons;
};

TEST(QtTexts, FollowTheSystemLanguage)
{
    const LanguageCase cases[] = {
        {"it_IT.UTF-8", {"Annulla", "Apri"}},
        {"C", {"Cancel", "Open"}},
    };
    for (const LanguageCase& c : cases) {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANGUAGE"})
            environment.remove(name);
        environment.insert("LANG", c.lang);
        environment.insert("SEQUORA_TEXTS_CHILD", "1");
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=QtTextsChild.*"});
        ASSERT_TRUE(child.waitForFinished(20000));
        const QString output = QString::fromUtf8(child.readAllStandardOutput());
        EXPECT_TRUE(output.contains("buttons: " + c.buttons.join(", ") + "\n"))
            << c.lang << "\n" << output.toStdString();
    }
}

TEST(QtTextsChild, Buttons)
{
    if (!std::getenv("SEQUORA_TEXTS_CHILD"))
        GTEST_SKIP() << "runs only as the child of QtTexts";
    std::printf("buttons: %s\n", qPrintable(FileDialogButtons().join(", ")));
}

} // namespace
