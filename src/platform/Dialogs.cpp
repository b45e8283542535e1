#include "Dialogs.h"

#include <QDir>
#include <QFileInfo>

namespace {
QString g_applicationTitle = QStringLiteral("Brindlewick");
} // namespace

QString Dialogs::applicationTitle() {
    return g_applicationTitle;
}

void Dialogs::setApplicationTitle(const QString& title) {
    g_applicationTitle = title;
}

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

int Dialogs::choose(const Choice& choice) {
    messageBox(choice.text, choice.title, Buttons::Ok, choice.icon);
    return choice.cancel;
}
