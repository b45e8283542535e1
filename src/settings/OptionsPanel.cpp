#include "OptionsPanel.h"

#include "Settings.h"
#include "platform/ErrorTrap.h"
#include "fs/FolderBrowser.h"

#include <QLineEdit>

namespace OptionsPanel {

void sizeOptionClicked(int n, QWidget* userSizeBox) {
    Settings::write(Settings::Keys::IconSize, QString::number(n));
    userSizeBox->setEnabled(n == 7);
}

void saveOptionClicked(bool saveToFolder, bool saveBesideSource, QWidget* folderFrame) {
    Settings::write(Settings::Keys::Option8, Settings::fromBoolean(saveToFolder));
    Settings::write(Settings::Keys::Option9, Settings::fromBoolean(saveBesideSource));
    folderFrame->setEnabled(saveToFolder);
}

void outputFolderChanged(const QString& text) { Settings::write(Settings::Keys::Text1, text); }

void userSizeChanged(const QString& text) { Settings::write(Settings::Keys::Text2, text); }

void browseOutputFolder(Dialogs& dialogs, QWidget* owner, QLineEdit* outputFolder) {
    ErrorTrap trap(dialogs, QStringLiteral("in Quillon2021/08/31.Form1.PushButton9_Click "));
    QString lastBrowsed;
    QString chosen;
    trap.at(100, [&] {
        lastBrowsed = Settings::read(Settings::Keys::LastFolderDot);
        chosen = BrowseForFolder(dialogs, owner, QStringLiteral("Please select folder:"),
                                 lastBrowsed);
    });
    if (trap.test(102, [&] { return chosen.isEmpty(); }))
        return;
    trap.at(104, [&] {
        lastBrowsed = chosen;
        Settings::write(Settings::Keys::LastFolderDot, chosen);
    });
    if (trap.test(104, [&] { return !chosen.endsWith(QLatin1Char('/')); }))
        trap.at(106, [&] { outputFolder->setText(chosen + QLatin1Char('/')); });
    else
        trap.at(108, [&] { outputFolder->setText(chosen); });
}

} // namespace OptionsPanel
