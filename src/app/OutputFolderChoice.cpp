#include "OutputFolderChoice.h"

#include "platform/ErrorTrap.h"
#include "platform/FolderBrowser.h"
#include "settings/Settings.h"

#include <QCoreApplication>

std::optional<QString> browseOutputFolder(Dialogs& dialogs, const QString& tag) {
    ErrorTrap trap(dialogs, tag);
    QString chosen;
    trap.at(100, [&] {
        chosen = browseForFolder(
            dialogs, QCoreApplication::translate("OutputFolderChoice", "Please select folder:"),
            Settings::get(Settings::Keys::LastOutputFolder));
    });
    if (trap.test(102, [&] { return chosen.isEmpty(); }))
        return std::nullopt;
    trap.at(104, [&] { Settings::set(Settings::Keys::LastOutputFolder, chosen); });
    if (trap.test(104, [&] { return !chosen.endsWith(QLatin1Char('/')); }))
        return chosen + QLatin1Char('/');
    return chosen;
}
