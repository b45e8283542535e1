#include "MainPanel.h"

#include "ApplicationTitle.h"
#include "DesignedNames.h"
#include "HandPointer.h"
#include "StoredRunOptions.h"
#include "filelist/FileListModel.h"
#include "filelist/ListView.h"
#include "filelist/Samples.h"
#include "fs/PathHelpers.h"
#include "platform/DataFiles.h"
#include "platform/Dialogs.h"
#include "platform/Environment.h"
#include "platform/ErrorTrap.h"
#include "platform/RuntimeError.h"
#include "settings/Settings.h"

#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QIcon>
#include <QLineEdit>
#include <QRadioButton>

// The window's start-up: the skin and the hand pointer beside the program, the sample record,
// the caption, and every stored choice put back into its control.

using namespace DesignedNames;

namespace {
const QString kProductName = QStringLiteral("Brindlewick");
} // namespace

void MainPanel::load() {
    ErrorTrap trap(m_dialogs, handlerTag(Handler::kLoad));
    trap.at(100, [&] { applySkin(); });
    const QString handFile = findDataFile(m_environment, QStringLiteral("HAND-M.CUR"));
    if (trap.test(102, [&] { return fileIsPresent(handFile); }))
        trap.at(104, [&] { m_handPointer = loadHandPointer(handFile); });
    if (trap.test(106, [&] { return Settings::get(Settings::Keys::Snapshot).isEmpty(); }))
        trap.at(106, [&] { buildSampleList(sampleFolder(m_environment)); });
    if (trap.test(124, [&] { return Settings::get(Settings::Keys::Snapshot).isEmpty(); }))
        trap.at(124, [&] { buildSampleList(sampleFolder(m_environment)); });
    trap.at(126, [&] {
        setWindowTitle(kProductName);
        setWindowIcon(QIcon(QStringLiteral(":/brindlewick.png")));
        Dialogs::setApplicationTitle(applicationTitleFor(kProductName));
    });
    trap.at(128, [&] { m_list->setHeader(tr("JPG File(s)")); });
    trap.at(130, [&] { m_listView->setColumnWidth(0, qRound(7000.0 / kTwipsPerPixel)); });
    trap.at(132, [&] { m_outputFolder->setText(storedOutputFolder(m_environment)); });
    trap.at(134, [&] { m_typedSize->setText(Settings::get(Settings::Keys::TypedSize)); });
    markTypedSize(); // an empty text changes nothing, so it is not marked by a change
    restoreSizeOption();
    trap.at(178, [&] {
        setOptionValue(m_saveToFolderOption, Settings::get(Settings::Keys::SaveToFolder));
    });
    trap.at(180,
            [&] { setOptionValue(m_saveBesideOption, Settings::get(Settings::Keys::SaveBeside)); });
    if (trap.test(182, [&] { return m_saveToFolderOption->isChecked(); }))
        trap.at(184, [&] { m_outputFolderBox->setEnabled(true); });
    else
        trap.at(186, [&] { m_outputFolderBox->setEnabled(false); });
    // Coordinates are pixels throughout: there is no scale mode to switch.
}

void MainPanel::restoreSizeOption() {
    // The first stored size that matches selects its option; each test reads the store again.
    ErrorTrap trap(m_dialogs, handlerTag(Handler::kLoad));
    for (int n = 1; n <= kTypedSizeOption; ++n) {
        const int testLine = 136 + (n - 1) * 6;
        if (trap.test(testLine, [&] { return Settings::get(Settings::Keys::IconSize) == n; })) {
            QRadioButton* option =
                n == kTypedSizeOption ? m_typedSizeOption : m_presetSizeOptions.at(n - 1);
            trap.at(testLine + 2, [&] { setOptionValue(option, true); });
            trap.at(testLine + 4, [&] { m_typedSize->setEnabled(n == kTypedSizeOption); });
            return;
        }
    }
}

void MainPanel::applySkin() {
    const QString skin = findDataFile(m_environment, QStringLiteral("x/o.cjs"));
    if (!QFileInfo(skin).isFile())
        return;
    // The button face of the window's own light palette: the desktop's may be a dark one.
    const QColor buttonFace = palette().color(QPalette::Button);
    QPalette p = palette();
    p.setColor(QPalette::Window, buttonFace);
    setPalette(p);
    for (QWidget* w : findChildren<QWidget*>()) {
        if (qobject_cast<QRadioButton*>(w) || qobject_cast<QGroupBox*>(w)) {
            QPalette wp = w->palette();
            wp.setColor(QPalette::Window, buttonFace);
            w->setPalette(wp);
        }
    }
    QFile file(skin);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        raiseError(ErrorNumber::PermissionDenied,
                   tr("Cannot read the skin %1: %2").arg(skin, file.errorString()));
    setStyleSheet(QString::fromUtf8(file.readAll()));
}
