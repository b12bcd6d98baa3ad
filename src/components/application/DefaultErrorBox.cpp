/*
 * Turns an escaped exception into text, adds a closing full stop where needed and shows it through
 * the current dialog host under one shared caption.
 */
#include "components/application/DefaultErrorBox.h"

#include "components/application/DialogHost.h"
#include "components/base/Exceptions.h"

#include <QString>

namespace {

QString& Caption()
{
    static QString caption = QStringLiteral("Sequora");
    return caption;
}

} // namespace

void SetErrorBoxCaption(const QString& caption)
{
    Caption() = caption.isNull() ? QStringLiteral("Sequora") : caption;
}

std::string ErrorBoxText(const std::string& message)
{
    // Unsigned, so that bytes above 127 do not compare as negative: "Done!" stays, "Done?" becomes
    // "Done?.".
    if (message.empty() || static_cast<unsigned char>(message.back()) <= '.')
        return message;
    return message + ".";
}

void ShowDefaultErrorBox(const std::string& message)
{
    DialogHost::Current().ShowErrorBox(Caption(), QString::fromLocal8Bit(ErrorBoxText(message)));
}

void HandleEventException()
{
    std::string message;
    try {
        // Rethrown so the clauses below can sort it by type; with no exception in flight this
        // terminates the program.
        throw;
    } catch (const EAbort&) {
        return;
    } catch (const std::exception& e) {
        message = e.what();
    } catch (...) {
        message = "Unknown exception";
    }
    ShowDefaultErrorBox(message);
}
