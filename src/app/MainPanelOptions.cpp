#include "MainPanel.h"

#include "DesignedNames.h"
#include "OutputFolderChoice.h"
#include "StoredRunOptions.h"
#include "convert/IconSize.h"
#include "platform/ErrorTrap.h"
#include "settings/StoredChoices.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>

// The option controls' handlers: what each choice stores, and which controls it enables.

using namespace DesignedNames;

void MainPanel::setOptionValue(QRadioButton* option, bool value) {
    if (value) {
        // Selecting an option in code raises its click, as a user's click would; selecting
        // the one already selected changes nothing and raises nothing.
        if (!option->isChecked()) {
            option->setChecked(true);
            raiseOptionClick(option);
        }
        return;
    }
    // An exclusive option cannot be unchecked directly; leaving the group for a moment can.
    option->setAutoExclusive(false);
    option->setChecked(false);
    option->setAutoExclusive(true);
}

void MainPanel::raiseOptionClick(QRadioButton* option) {
    if (option == m_saveToFolderOption)
        saveToFolderChosen();
    else if (option == m_saveBesideOption)
        saveBesideChosen();
    else if (option == m_typedSizeOption)
        sizeOptionChosen(kTypedSizeOption);
    for (int i = 0; i < int(m_presetSizeOptions.size()); ++i)
        if (option == m_presetSizeOptions.at(i))
            sizeOptionChosen(i + 1);
}

void MainPanel::sizeOptionChosen(int option) {
    runGuarded(m_dialogs, handlerPlace(Handler::sizeOption(option)), [&] {
        StoredChoices::storeSizeOption(option);
        m_typedSize->setEnabled(option == kTypedSizeOption);
    });
    emit iconChoicesChanged();
}

void MainPanel::saveToFolderChosen() {
    saveOptionChosen(Handler::kSaveToFolder);
}

void MainPanel::saveBesideChosen() {
    saveOptionChosen(Handler::kSaveBeside);
}

void MainPanel::saveOptionChosen(const QString& handler) {
    runGuarded(m_dialogs, handlerPlace(handler), [&] {
        const bool toFolder = m_saveToFolderOption->isChecked();
        StoredChoices::storeSaveOptions(toFolder, m_saveBesideOption->isChecked());
        // The output folder is there to be edited only while the icons go to it.
        m_outputFolderBox->setEnabled(toFolder);
    });
}

void MainPanel::outputFolderEdited() {
    const QString place = handlerPlace(Handler::kOutputFolderEdited);
    runGuarded(m_dialogs, place, [&] {
        StoredChoices::storeOutputFolder(m_outputFolder->text(), m_outputFolder->isModified(),
                                         m_dialogs, place);
    });
}

void MainPanel::typedSizeEdited() {
    const QString place = handlerPlace(Handler::kTypedSizeEdited);
    runGuarded(m_dialogs, place, [&] {
        StoredChoices::storeTypedSize(m_typedSize->text(), m_typedSize->isModified(), m_dialogs,
                                      place);
    });
    markTypedSize();
    emit iconChoicesChanged();
}

void MainPanel::markTypedSize() {
    // Told while typing rather than only when Start refuses it; the text itself stays as typed.
    if (parseTypedSize(m_typedSize->text())) {
        m_typedSize->setToolTip(QString());
        m_typedSize->setPalette(QPalette()); // the window's colours again
        return;
    }
    m_typedSize->setToolTip(allowedSizeForms());
    QPalette invalid;
    for (const auto group : {QPalette::Active, QPalette::Inactive})
        invalid.setColor(group, QPalette::Text, QColor(0xc0, 0x1c, 0x28));
    m_typedSize->setPalette(invalid);
}

void MainPanel::chooseOutputFolder() {
    if (const auto text = browseOutputFolder(m_dialogs, handlerTag(Handler::kBrowseOutputFolder)))
        m_outputFolder->setText(*text);
}
