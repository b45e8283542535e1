#include "FileListing.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {
QRegularExpression wildcardExpression(const QString& pattern) {
    if (pattern == QLatin1String("*.*"))
        return QRegularExpression(QStringLiteral("^.*$"), QRegularExpression::DotMatchesEverythingOption);
    QString expression = QStringLiteral("^");
    for (const QChar c : pattern) {
        if (c == QLatin1Char('*'))
            expression += QStringLiteral(".*");
        else if (c == QLatin1Char('?'))
            expression += QLatin1Char('.');
        else
            expression += QRegularExpression::escape(QString(c));
    }
    expression += QLatin1Char('$');
    return QRegularExpression(expression, QRegularExpression::CaseInsensitiveOption |
                                              QRegularExpression::DotMatchesEverythingOption);
}
} // namespace

bool matchesWildcard(const QString& name, const QString& pattern) {
    return wildcardExpression(pattern).match(name).hasMatch();
}

QStringList GetFilesInFolder(const QString& folder, const QString& pattern) {
    QString base = folder;
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    const QRegularExpression matcher = wildcardExpression(pattern);
    const QStringList entries =
        QDir(base).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
    QStringList names;
    for (const QString& name : entries)
        if (matcher.match(name).hasMatch() && IsExistingFile(base + name))
            names << name;
    return names;
}

bool IsExistingFile(const QString& path) {
    return !path.isEmpty() && QFileInfo(path).isFile();
}
