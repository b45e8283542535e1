/*
 * Runs nautilus_menu.py under python3 for one NautilusClick and reads the single JSON object it
 * prints into a NautilusMenu. If the script hangs, crashes, fails or prints no valid JSON, the
 * lists stay empty and problem says why. The exit code for missing bindings marks the menu skipped
 * instead.
 */
#include "NautilusMenu.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace {
// What nautilus_menu.py exits with when the bindings are missing.
constexpr int kNoNautilusBindings = 4;

// Each element is read as text, so an element that is not a string comes out empty.
QStringList texts(const QJsonArray& array) {
    QStringList result;
    for (const auto& value : array)
        result << value.toString();
    return result;
}
} // namespace

NautilusMenu rightClickInNautilus(const NautilusClick& click) {
    QStringList arguments{QStringLiteral(BRINDLEWICK_TESTS_SOURCE_DIR "/support/nautilus_menu.py"),
                          click.extension, click.folder};
    if (click.windowArgument)
        arguments << QStringLiteral("--window-argument");
    if (!click.activate.isEmpty())
        arguments << QStringLiteral("--activate") << click.activate;
    if (click.run)
        arguments << QStringLiteral("--run");

    NautilusMenu menu;
    QProcess driver;
    driver.setProcessEnvironment(click.environment);
    driver.start(QStringLiteral("/usr/bin/python3"), arguments);
    // The script gets three minutes at most, and a crash counts as not finishing, so the exit code
    // of a killed script is never read.
    if (!driver.waitForFinished(180000) || driver.exitStatus() != QProcess::NormalExit) {
        menu.problem = QStringLiteral("nautilus_menu.py did not finish");
        return menu;
    }
    const QString errors = QString::fromUtf8(driver.readAllStandardError());
    // This is checked before parsing because this exit is a skip, not a failure, whatever the
    // output holds.
    if (driver.exitCode() == kNoNautilusBindings) {
        menu.skipped = true;
        menu.problem = errors + QStringLiteral(" (scripts/setup installs python3-nautilus)");
        return menu;
    }
    QJsonParseError parseError{};
    const QJsonObject said =
        QJsonDocument::fromJson(driver.readAllStandardOutput(), &parseError).object();
    if (driver.exitCode() != 0 || parseError.error != QJsonParseError::NoError) {
        menu.problem = QStringLiteral("nautilus_menu.py failed: ") + errors;
        return menu;
    }
    // The expected shape is offered as strings, started as lists of strings and exitCodes as
    // integers; a missing key gives an empty list.
    menu.offered = texts(said.value(QStringLiteral("offered")).toArray());
    for (const auto& program : said.value(QStringLiteral("started")).toArray())
        menu.started << texts(program.toArray());
    for (const auto& code : said.value(QStringLiteral("exitCodes")).toArray())
        menu.exitCodes << code.toInt();
    return menu;
}
