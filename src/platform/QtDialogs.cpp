/*
 * Puts the program's dialogs on Qt widgets parented to m_parent. messageBox and warnWithDetails
 * both go through showBox. Like choose, showBox turns carriage returns into breaks, sets the icon
 * and applies finishBox's selectable text, details and width. The file dialogs are Qt's own rather
 * than native; chosen names are mapped back to their real bytes before being joined and checked
 * against the caller's length limit.
 */
#include "QtDialogs.h"

#include "PathBytes.h"
#include "RuntimeError.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

namespace {
// "JPG Files (*.jpg;*.jpeg)|*.jpg;*.jpeg|" becomes "JPG Files (*.jpg *.jpeg)": Qt reads the
// patterns from the last parentheses of each entry and matches them case-insensitively.
QString qtFilterFrom(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList entries;
    // Parts pair up as description then patterns, and an unpaired last part is dropped. For the
    // example above the split gives three parts, the last empty after the final '|', so only i = 0
    // runs.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts.at(i);
        const int open = int(description.lastIndexOf(QLatin1Char('(')));
        if (open >= 0)
            description = description.left(open).trimmed();
        QString patterns = parts.at(i + 1);
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        entries << QStringLiteral("%1 (%2)").arg(description, patterns);
    }
    // Qt separates filter entries with ';;'.
    return entries.join(QStringLiteral(";;"));
}
} // namespace

Dialogs::Answer QtDialogs::messageBox(const QString& text, const QString& title, Buttons buttons,
                                      Icon icon) {
    return showBox(text, title, buttons, icon, {});
}

void QtDialogs::warnWithDetails(const QString& text, const QString& details) {
    showBox(text, applicationTitle(), Buttons::Ok, Icon::Warning, details);
}

namespace {
// Carriage returns as the texts carry them become line breaks.
QString boxText(const QString& text) {
    // CR LF is replaced before a lone CR, so a CR LF pair gives one line break, not two.
    return QString(text)
        .replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

void setBoxIcon(QMessageBox& box, Dialogs::Icon icon) {
    switch (icon) {
    case Dialogs::Icon::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case Dialogs::Icon::Program:
        // The icon the program gave itself at start-up; a box without one shows none.
        box.setIconPixmap(QGuiApplication::windowIcon().pixmap(64, 64));
        break;
    case Dialogs::Icon::None:
        box.setIcon(QMessageBox::NoIcon);
        break;
    }
}

// What every box of the program shares: selectable text, details, and a width that fits.
void finishBox(QMessageBox& box, const QString& details) {
    box.setTextInteractionFlags(Qt::TextSelectableByMouse); // error texts can be copied
    if (!details.isEmpty())
        box.setDetailedText(details);
    // Wide enough for a one-word message to show its title, and for paths (which never wrap)
    // to show whole, up to most of a small screen.
    int longestLine = 0;
    const QFontMetrics metrics(box.font());
    // Example: a longest line of 100 px gives a minimum width of 220, 500 px gives 508, and 900 px
    // is held to 760.
    for (const QString& line : box.text().split(QLatin1Char('\n')))
        longestLine = qMax(longestLine, metrics.horizontalAdvance(line));
    // The width goes to the label that Qt's message box names qt_msgbox_label.
    box.setStyleSheet(QStringLiteral("QLabel#qt_msgbox_label { min-width: %1px; }")
                          .arg(qBound(220, longestLine + 8, 760)));
}
} // namespace

Dialogs::Answer QtDialogs::showBox(const QString& text, const QString& title, Buttons buttons,
                                   Icon icon, const QString& details) {
    QMessageBox box(QMessageBox::NoIcon, title, boxText(text),
                    buttons == Buttons::YesNo ? (QMessageBox::Yes | QMessageBox::No)
                                              : QMessageBox::Ok,
                    m_parent);
    setBoxIcon(box, icon);
    finishBox(box, details);
    const int result = box.exec();
    // With only Ok the answer is Ok however the box was closed; with Yes and No, anything but Yes,
    // closing included, counts as No.
    if (buttons == Buttons::Ok)
        return Answer::Ok;
    return result == QMessageBox::Yes ? Answer::Yes : Answer::No;
}

int QtDialogs::choose(const Choice& choice) {
    QMessageBox box(QMessageBox::NoIcon, choice.title, boxText(choice.text), QMessageBox::NoButton,
                    m_parent);
    setBoxIcon(box, choice.icon);
    QList<QPushButton*> buttons;
    for (int k = 0; k < choice.buttons.size(); ++k) {
        // The cancel index takes RejectRole even when it is 0; otherwise the first button accepts
        // and the rest are actions.
        const QMessageBox::ButtonRole role = k == choice.cancel ? QMessageBox::RejectRole
                                             : k == 0           ? QMessageBox::AcceptRole
                                                                : QMessageBox::ActionRole;
        buttons << box.addButton(choice.buttons.at(k), role);
    }
    if (!buttons.isEmpty()) {
        box.setDefaultButton(buttons.first());
        // A cancel of -1 or out of range leaves the box without an escape button.
        if (choice.cancel >= 0 && choice.cancel < buttons.size())
            box.setEscapeButton(buttons.at(choice.cancel));
    }
    finishBox(box, choice.details);
    box.exec();
    const int pressed = int(buttons.indexOf(qobject_cast<QPushButton*>(box.clickedButton())));
    // Closing without pressing one of these buttons gives index -1, which maps to choice.cancel,
    // itself possibly -1.
    return pressed < 0 ? choice.cancel : pressed;
}

QString QtDialogs::inputBox(const QString& prompt, const QString& title,
                            const QString& defaultAnswer) {
    bool ok = false;
    const QString answer = QInputDialog::getText(
        m_parent, title, QString(prompt).replace(QLatin1Char('\r'), QLatin1Char('\n')),
        QLineEdit::Normal, defaultAnswer, &ok);
    // A cancelled dialog returns an empty string, whatever was typed.
    return ok ? answer : QString();
}

QString QtDialogs::openFileNames(const QString& title, const QString& filter, int maxLength) {
    // No starting folder and no further filters.
    return openFiles({title, filter, QString(), QString(), maxLength});
}

QString QtDialogs::openFiles(const OpenRequest& request) {
    QString filters = qtFilterFrom(request.filter);
    const QString more = qtFilterFrom(request.moreFilters);
    // The ';;' goes between the two lists only when both have entries.
    if (!more.isEmpty())
        filters += (filters.isEmpty() ? QString() : QStringLiteral(";;")) + more;
    QStringList files =
        QFileDialog::getOpenFileNames(m_parent, request.title, request.folder, filters, nullptr,
                                      QFileDialog::DontUseNativeDialog);
    // The dialog decodes names that are not UTF-8 with U+FFFD; each goes back to the file it
    // names.
    for (QString& file : files)
        file = pathFromQtName(file);
    // The length is measured on the joined real names, after the mapping above; a longer result
    // raises DialogBufferTooSmall.
    QString result = joinSelection(files);
    if (result.size() > request.maxLength)
        raiseError(ErrorNumber::DialogBufferTooSmall);
    return result;
}

QString QtDialogs::browseForFolder(QWidget* owner, const QString& title, const QString& preselect) {
    // A null owner falls back to m_parent.
    QString folder = QFileDialog::getExistingDirectory(owner ? owner : m_parent, title, preselect,
                                                       QFileDialog::ShowDirsOnly |
                                                           QFileDialog::DontUseNativeDialog);
    // Trailing slashes go but the root stays: '/home/a//' becomes '/home/a', and '/' stays '/'.
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder;
}

void QtDialogs::openFolder(const QString& folder) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}
