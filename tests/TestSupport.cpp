/*
 * Opens the same native user-scope QSettings store on each call, so the tests can empty it or read
 * one key from the program's group.
 */
#include "TestSupport.h"

#include <QSettings>

namespace {
QSettings store() {
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Marrowfen"));
}
} // namespace

void clearSettings() {
    QSettings s = store();
    s.clear();
    s.sync();
}

QString storedSetting(const QString& key) {
    QSettings s = store();
    s.beginGroup(QStringLiteral("Brindlewick"));
    return s.value(key, QStringLiteral("<missing>")).toString();
}
