/*
 * Shows every std::exception from a trapped or guarded body as an "Application Error" box instead
 * of letting it escape. at() stores the line before running the statement, so report() can name
 * the tag and that line. report() first offers the error to the filter, which may take it and stop
 * the trap for good. runGuarded() shows the same box for a place the caller names, with no line
 * and no stopping.
 */
#include "ErrorTrap.h"

#include "platform/Dialogs.h"
#include "platform/RuntimeError.h"

#include <exception>

#include <QCoreApplication>

namespace {
QString errorTitle() {
    return QCoreApplication::translate("ErrorTrap", "Application Error");
}

// Anything thrown that is not one of our numbered errors still gets a box, never a crash.
RuntimeError asRuntimeError(const std::exception& e) {
    // A RuntimeError keeps its own number and description; any other exception becomes
    // ApplicationDefined with its what() text.
    if (const auto* r = dynamic_cast<const RuntimeError*>(&e))
        return *r;
    return RuntimeError(ErrorNumber::ApplicationDefined, QString::fromLocal8Bit(e.what()));
}
} // namespace

QString errorBoxText(const QString& description, const QString& place) {
    return description + QStringLiteral("\r\n") + place + QStringLiteral("\r\r") +
           QCoreApplication::translate("ErrorTrap", "Please email screenshot of this message to ") +
           kSupportAddress;
}

bool ErrorTrap::at(int line, const std::function<void()>& statement) {
    if (m_stopped)
        return false;
    m_line = line;
    try {
        statement();
        return true;
    } catch (const std::exception& e) {
        report(asRuntimeError(e));
        return false;
    }
}

bool ErrorTrap::test(int line, const std::function<bool()>& condition) {
    if (m_stopped)
        return false;
    // Starts true, so a throwing condition leaves the branch taken, unless the filter has just
    // stopped the trap.
    bool result = true;
    at(line, [&] { result = condition(); });
    return result && !m_stopped;
}

void ErrorTrap::report(const RuntimeError& error) {
    if (m_filter && m_filter(error)) {
        m_stopped = true;
        return;
    }
    const QString place =
        m_tag + QCoreApplication::translate("ErrorTrap", "at line ") + QString::number(m_line);
    m_dialogs.messageBox(errorBoxText(error.description(), place), errorTitle(),
                         Dialogs::Buttons::Ok, Dialogs::Icon::Warning);
}

void runGuarded(Dialogs& dialogs, const QString& place, const std::function<void()>& body) {
    try {
        body();
    } catch (const std::exception& e) {
        dialogs.messageBox(errorBoxText(asRuntimeError(e).description(), place), errorTitle(),
                           Dialogs::Buttons::Ok, Dialogs::Icon::Warning);
    }
}
