#include "Dialogs.h"

#include "PathBytes.h"
#include "RuntimeError.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QInputDialog>
#include <QMessageBox>
#include <QUrl>

namespace {
QString g_applicationTitle = QStringLiteral("Brindlewick");

// "JPG Files (*.jpg;*.jpeg)|*.jpg;*.jpeg|" becomes "JPG Files (*.jpg *.jpeg)": Qt reads the
// patterns from the last parentheses of each entry and matches them case-insensitively.
QString qtFilterFrom(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList entries;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts.at(i);
        const int open = description.lastIndexOf(QLatin1Char('('));
        if (open >= 0)
            description = description.left(open).trimmed();
        QString patterns = parts.at(i + 1);
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        entries << QStringLiteral("%1 (%2)").arg(description, patterns);
    }
    return entries.join(QStringLiteral(";;"));
}
} // namespace

QString Dialogs::applicationTitle() { return g_applicationTitle; }

void Dialogs::setApplicationTitle(const QString& title) { g_applicationTitle = title; }

void Dialogs::inform(const QString& text) {
    messageBox(text, applicationTitle(), Buttons::Ok, Icon::None);
}

QString joinSelection(const QStringList& files) {
    if (files.isEmpty())
        return {};
    if (files.size() == 1)
        return files.first();
    // folder NUL name NUL name ... Picked files share one folder; names typed with paths of
    // their own may not, so the folder is the deepest one they all share and each name keeps
    // the rest of its path.
    QString folder = QFileInfo(files.first()).absolutePath();
    for (const QString& file : files) {
        const QString path = QFileInfo(file).absoluteFilePath();
        while (folder != QLatin1String("/") && !path.startsWith(folder + QLatin1Char('/')))
            folder = QFileInfo(folder).path();
    }
    const QDir base(folder);
    QStringList pieces{folder};
    for (const QString& file : files)
        pieces << base.relativeFilePath(QFileInfo(file).absoluteFilePath());
    return pieces.join(QChar(0));
}

void Dialogs::warnWithDetails(const QString& text, const QString& /*details*/) {
    messageBox(text, applicationTitle(), Buttons::Ok, Icon::Warning);
}

Dialogs::Answer QtDialogs::messageBox(const QString& text, const QString& title,
                                      Buttons buttons, Icon icon) {
    return showBox(text, title, buttons, icon, {});
}

void QtDialogs::warnWithDetails(const QString& text, const QString& details) {
    showBox(text, applicationTitle(), Buttons::Ok, Icon::Warning, details);
}

Dialogs::Answer QtDialogs::showBox(const QString& text, const QString& title, Buttons buttons,
                                   Icon icon, const QString& details) {
    QMessageBox box(icon == Icon::Warning ? QMessageBox::Warning : QMessageBox::NoIcon, title,
                    QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                        .replace(QLatin1Char('\r'), QLatin1Char('\n')),
                    buttons == Buttons::YesNo ? (QMessageBox::Yes | QMessageBox::No)
                                              : QMessageBox::Ok,
                    m_parent);
    box.setTextInteractionFlags(Qt::TextSelectableByMouse); // error texts can be copied
    if (!details.isEmpty())
        box.setDetailedText(details);
    // Wide enough for a one-word message to show its title, and for paths (which never wrap)
    // to show whole, up to most of a small screen.
    int longestLine = 0;
    const QFontMetrics metrics(box.font());
    for (const QString& line : box.text().split(QLatin1Char('\n')))
        longestLine = qMax(longestLine, metrics.horizontalAdvance(line));
    box.setStyleSheet(QStringLiteral("QLabel#qt_msgbox_label { min-width: %1px; }")
                          .arg(qBound(220, longestLine + 8, 760)));
    const int result = box.exec();
    if (buttons == Buttons::Ok)
        return Answer::Ok;
    return result == QMessageBox::Yes ? Answer::Yes : Answer::No;
}

QString QtDialogs::inputBox(const QString& prompt, const QString& title,
                            const QString& defaultAnswer) {
    bool ok = false;
    const QString answer = QInputDialog::getText(
        m_parent, title, QString(prompt).replace(QLatin1Char('\r'), QLatin1Char('\n')),
        QLineEdit::Normal, defaultAnswer, &ok);
    return ok ? answer : QString();
}

QString QtDialogs::openFileNames(const QString& title, const QString& filter, int maxLength) {
    QStringList files = QFileDialog::getOpenFileNames(m_parent, title, QString(),
                                                      qtFilterFrom(filter), nullptr,
                                                      QFileDialog::DontUseNativeDialog);
    // The dialog decodes names that are not UTF-8 with U+FFFD; each goes back to the file it
    // names.
    for (QString& file : files)
        file = pathFromQtName(file);
    const QString result = joinSelection(files);
    if (result.size() > maxLength)
        raiseError(ErrorNumber::DialogBufferTooSmall);
    return result;
}

QString QtDialogs::browseForFolder(QWidget* owner, const QString& title,
                                   const QString& preselect) {
    QString folder = QFileDialog::getExistingDirectory(
        owner ? owner : m_parent, title, preselect,
        QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder;
}

void QtDialogs::openFolder(const QString& folder) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}
