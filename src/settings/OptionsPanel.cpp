#include "OptionsPanel.h"

#include "Settings.h"
#include "fs/FolderBrowser.h"
#include "platform/ErrorTrap.h"


#include <QCoreApplication>

namespace OptionsPanel {

bool sizeOptionClicked(int n) {
    Settings::setIconSize(n);
    return n == 7;
}

bool saveOptionClicked(bool saveToFolder, bool saveBesideSource) {
    Settings::setSaveOptions(saveToFolder, saveBesideSource);
    return saveToFolder;
}

void outputFolderChanged(const QString& text) {
    Settings::setOutputFolder(text);
}

void userSizeChanged(const QString& text) {
    Settings::setUserSize(text);
}

std::optional<QString> browseOutputFolder(Dialogs& dialogs, const QString& tag) {
    ErrorTrap trap(dialogs, tag);
    QString chosen;
    trap.at(100, [&] {
        chosen = BrowseForFolder(dialogs, QCoreApplication::translate("OptionsPanel", "Please select folder:"),
                                 Settings::lastOutputFolder());
    });
    if (trap.test(102, [&] { return chosen.isEmpty(); }))
        return std::nullopt;
    trap.at(104, [&] { Settings::setLastOutputFolder(chosen); });
    if (trap.test(104, [&] { return !chosen.endsWith(QLatin1Char('/')); }))
        return chosen + QLatin1Char('/'); // 106
    return chosen;                        // 108
}

} // namespace OptionsPanel
