/*
 * Each step and each test runs through one ErrorTrap under tag, so a failure names its BrowseStep.
 */
#include "OutputFolderChoice.h"

#include "DesignedNames.h"
#include "platform/ErrorTrap.h"
#include "platform/FolderBrowser.h"
#include "settings/Settings.h"

#include <QCoreApplication>

namespace {
// The words said here, under one name for translation.
class OutputFolderChoice {
    Q_DECLARE_TR_FUNCTIONS(OutputFolderChoice)
};
} // namespace

std::optional<QString> browseOutputFolder(Dialogs& dialogs, const QString& tag) {
    using DesignedNames::BrowseStep;
    using DesignedNames::statementOf;
    ErrorTrap trap(dialogs, tag);
    QString chosen;
    trap.at(statementOf(BrowseStep::AskFolder), [&] {
        chosen = browseForFolder(dialogs, OutputFolderChoice::tr("Please select folder:"),
                                 Settings::get(Settings::Keys::LastOutputFolder));
    });
    // An empty answer counts as cancelled, so the remembered folder is left as it was.
    if (trap.test(statementOf(BrowseStep::CheckCancelled), [&] { return chosen.isEmpty(); }))
        return std::nullopt;
    trap.at(statementOf(BrowseStep::RememberFolder),
            [&] { Settings::set(Settings::Keys::LastOutputFolder, chosen); });
    // Only the returned text gets the slash: "/tmp/icons" comes back as "/tmp/icons/", while the
    // remembered folder keeps the form that browseForFolder gave.
    if (trap.test(statementOf(BrowseStep::CheckSeparator),
                  [&] { return !chosen.endsWith(QLatin1Char('/')); }))
        return chosen + QLatin1Char('/');
    return chosen;
}
