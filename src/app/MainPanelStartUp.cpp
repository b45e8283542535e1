/*
 * Puts the panel into its starting state in a fixed order. load passes each step and each
 * condition to one ErrorTrap tagged with the load handler, and labels each one with statementOf,
 * so a failure is told with the step it came from. Stored choices go back through setOptionValue.
 * Selecting an option raises the same click handler a user's click would, which stores the choice
 * again and enables the controls that depend on it. restoreSizeOption and applySkin are load's
 * helpers.
 */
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
    trap.at(statementOf(LoadStep::ApplySkin), [&] { applySkin(); });
    // The hand pointer is loaded only when its data file is present; otherwise m_handPointer stays
    // as it was.
    const QString handFile = findDataFile(m_environment, QStringLiteral("HAND-M.CUR"));
    if (trap.test(statementOf(LoadStep::CheckHandPointer), [&] { return fileIsPresent(handFile); }))
        trap.at(statementOf(LoadStep::LoadHandPointer),
                [&] { m_handPointer = loadHandPointer(handFile); });
    if (trap.test(statementOf(LoadStep::CheckSampleRecord),
                  [&] { return Settings::get(Settings::Keys::Snapshot).isEmpty(); }))
        trap.at(statementOf(LoadStep::CheckSampleRecord),
                [&] { buildSampleList(sampleFolder(m_environment)); });
    // Asked again after the first build: if that build left the snapshot setting empty, the sample
    // list is built once more; if the setting is now filled, nothing repeats.
    if (trap.test(statementOf(LoadStep::CheckSampleRecordAgain),
                  [&] { return Settings::get(Settings::Keys::Snapshot).isEmpty(); }))
        trap.at(statementOf(LoadStep::CheckSampleRecordAgain),
                [&] { buildSampleList(sampleFolder(m_environment)); });
    // Title and icon are set on the panel; MainWindow connects windowTitleChanged and
    // windowIconChanged to itself, so they reach the top-level window.
    trap.at(statementOf(LoadStep::SetCaption), [&] {
        setWindowTitle(kProductName);
        setWindowIcon(QIcon(QStringLiteral(":/brindlewick.png")));
        Dialogs::setApplicationTitle(applicationTitleFor(kProductName));
    });
    trap.at(statementOf(LoadStep::SetListHeader), [&] { m_list->setHeader(tr("JPG File(s)")); });
    trap.at(statementOf(LoadStep::SetColumnWidth),
            [&] { m_listView->setColumnWidth(0, qRound(7000.0 / kTwipsPerPixel)); });
    trap.at(statementOf(LoadStep::ShowOutputFolder),
            [&] { m_outputFolder->setText(storedOutputFolder(m_environment)); });
    trap.at(statementOf(LoadStep::ShowTypedSize),
            [&] { m_typedSize->setText(Settings::get(Settings::Keys::TypedSize)); });
    markTypedSize(); // an empty text changes nothing, so it is not marked by a change
    restoreSizeOption();
    // A true setting selects the option and raises saveToFolderChosen, which stores both save
    // options; a false one unchecks it and raises nothing.
    trap.at(statementOf(LoadStep::SetSaveToFolder), [&] {
        setOptionValue(m_saveToFolderOption, Settings::get(Settings::Keys::SaveToFolder));
    });
    trap.at(statementOf(LoadStep::SetSaveBeside),
            [&] { setOptionValue(m_saveBesideOption, Settings::get(Settings::Keys::SaveBeside)); });
    // The box is set here from the checked state because a false setting, or an option already
    // checked, raises no handler that would set it.
    if (trap.test(statementOf(LoadStep::CheckSaveToFolder),
                  [&] { return m_saveToFolderOption->isChecked(); }))
        trap.at(statementOf(LoadStep::EnableOutputFolder),
                [&] { m_outputFolderBox->setEnabled(true); });
    else
        trap.at(statementOf(LoadStep::DisableOutputFolder),
                [&] { m_outputFolderBox->setEnabled(false); });
    // Coordinates are pixels throughout: there is no scale mode to switch.
}

void MainPanel::restoreSizeOption() {
    // The first stored size that matches selects its option; each test reads the store again.
    ErrorTrap trap(m_dialogs, handlerTag(Handler::kLoad));
    // Below kTypedSizeOption a stored n selects preset n - 1 by index, the inverse of
    // raiseOptionClick's i + 1: a stored 2 selects m_presetSizeOptions.at(1). A value that matches
    // no n selects nothing.
    for (int n = 1; n <= kTypedSizeOption; ++n) {
        if (trap.test(statementOf(SizeOptionStep::CheckStored, n),
                      [&] { return Settings::get(Settings::Keys::IconSize) == n; })) {
            QRadioButton* option =
                n == kTypedSizeOption ? m_typedSizeOption : m_presetSizeOptions.at(n - 1);
            trap.at(statementOf(SizeOptionStep::Select, n), [&] { setOptionValue(option, true); });
            // Set again because selecting an option that is already checked raises no
            // sizeOptionChosen to do it.
            trap.at(statementOf(SizeOptionStep::EnableTypedSize, n),
                    [&] { m_typedSize->setEnabled(n == kTypedSizeOption); });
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
    // findChildren searches all descendants, so radio buttons and group boxes at any depth get the
    // same window colour.
    for (QWidget* w : findChildren<QWidget*>()) {
        if (qobject_cast<QRadioButton*>(w) || qobject_cast<QGroupBox*>(w)) {
            QPalette wp = w->palette();
            wp.setColor(QPalette::Window, buttonFace);
            w->setPalette(wp);
        }
    }
    // Opened in text mode, so the style sheet sees line endings as \n.
    QFile file(skin);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        raiseError(ErrorNumber::PermissionDenied,
                   tr("Cannot read the skin %1: %2").arg(skin, file.errorString()));
    setStyleSheet(QString::fromUtf8(file.readAll()));
}
