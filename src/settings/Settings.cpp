#include "Settings.h"

#include "platform/RuntimeError.h"

#include <QSettings>

#include <cmath>

namespace Settings {
namespace {
const QString kGroup = QStringLiteral("Brindlewick");

QSettings store() {
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Marrowfen"));
}
} // namespace

QString read(const Key& key) { return read(key, key.defaultText); }

QString read(const Key& key, const QString& defaultText) {
    QSettings s = store();
    s.beginGroup(kGroup);
    const QVariant value = s.value(key.name);
    return value.isValid() ? value.toString() : defaultText;
}

bool contains(const Key& key) {
    QSettings s = store();
    s.beginGroup(kGroup);
    return s.contains(key.name);
}

void write(const Key& key, const QString& value) {
    QSettings s = store();
    s.beginGroup(kGroup);
    s.setValue(key.name, value);
    s.endGroup();
    s.sync();
    if (s.status() != QSettings::NoError)
        raiseError(ErrorNumber::PermissionDenied,
                   QStringLiteral("Cannot write the settings file %1").arg(s.fileName()));
}

int toInteger(const QString& text) {
    bool ok = false;
    const double number = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(number))
        raiseError(ErrorNumber::TypeMismatch);
    const double rounded = std::nearbyint(number); // the default mode rounds halves to even
    if (rounded < -32768.0 || rounded > 32767.0)
        raiseError(ErrorNumber::Overflow);
    return static_cast<int>(rounded);
}

bool toBoolean(const QString& text) {
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    const double number = t.toDouble(&ok);
    if (!ok)
        raiseError(ErrorNumber::TypeMismatch);
    return number != 0.0;
}

QString fromBoolean(bool value) {
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

QString fileName() { return store().fileName(); }

} // namespace Settings
