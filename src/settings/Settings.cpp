/*
 * Implements the settings store on QSettings. Each read or write opens a fresh native-format,
 * user-scope store and enters the one group, so no state is kept between calls. Text is the only
 * stored form: the typed get, usable and set convert through the fromText specializations and
 * toText overloads. write syncs at once and turns a failed sync into error 70.
 */
#include "Settings.h"

#include "platform/PathBytes.h"
#include "platform/Rounding.h"
#include "platform/RuntimeError.h"

#include <QCoreApplication>
#include <QSettings>
#include <QStringList>

#include <cmath>

namespace {
// The words said here, under one name for translation.
class SettingsFile {
    Q_DECLARE_TR_FUNCTIONS(SettingsFile)
};
} // namespace

namespace Settings {
namespace {
const QString kGroup = QStringLiteral("Brindlewick");

QSettings store() {
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Marrowfen"));
}

// The store writes text as UTF-8, which cannot carry a path's stray bytes; such a text goes in
// as its bytes (the file shows "@ByteArray(...)") and comes back as the same text.
QVariant storedForm(const QString& text) {
    // Only texts with escaped bytes become a QByteArray, which is what lets textOf tell the two
    // forms apart on the way back.
    if (hasEscapedBytes(text))
        return pathToBytes(text);
    return text;
}

QString textOf(const QVariant& stored) {
    if (stored.typeId() == QMetaType::QByteArray)
        return pathFromBytes(stored.toByteArray());
    return stored.toString();
}
} // namespace

QString read(const KeyName& key) {
    return read(key, key.defaultText);
}

QString read(const KeyName& key, const QString& defaultText) {
    QSettings s = store();
    s.beginGroup(kGroup);
    const QVariant value = s.value(key.name);
    // A missing key gives an invalid QVariant and so the default. A key stored as empty text is
    // valid and reads as "", not as the default.
    return value.isValid() ? textOf(value) : defaultText;
}

bool contains(const KeyName& key) {
    QSettings s = store();
    s.beginGroup(kGroup);
    return s.contains(key.name);
}

void write(const KeyName& key, const QString& text) {
    QSettings s = store();
    s.beginGroup(kGroup);
    s.setValue(key.name, storedForm(text));
    s.endGroup();
    // The status is checked after the sync, since the sync is the step that flushes to the file
    // and reports a failure to write it.
    s.sync();
    if (s.status() != QSettings::NoError)
        raiseError(ErrorNumber::PermissionDenied,
                   SettingsFile::tr("Cannot write the settings file %1").arg(s.fileName()));
}

int toInteger(const QString& text) {
    bool ok = false;
    // The text is trimmed, then parsed: " 2.5 " gives 2.5, which roundedWithin takes to 2. "40000"
    // raises 6, and "abc" raises 13. Infinite values count as not numbers here and raise 13 rather
    // than 6.
    const double number = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(number))
        raiseError(ErrorNumber::TypeMismatch);
    return roundedWithin(number, -32768, 32767);
}

bool toBoolean(const QString& text) {
    const QString t = text.trimmed();
    // Words are checked before numbers: "true" is true, "0.0" is false and "-1" is true.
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

namespace {
template <typename T> T fromText(const QString& text);
template <> QString fromText<QString>(const QString& text) {
    return text;
}
template <> int fromText<int>(const QString& text) {
    return toInteger(text);
}
template <> bool fromText<bool>(const QString& text) {
    return toBoolean(text);
}
// "x y width height", four whole numbers with one blank between each; nothing is no place.
template <> QRect fromText<QRect>(const QString& text) {
    // Empty text means no place, a null QRect. "10 20 300 200" gives x 10, y 20, width 300 and
    // height 200. Splitting on single blanks keeps empty parts, so two blanks in a row make five
    // parts and raise 13.
    if (text.isEmpty())
        return {};
    const QStringList numbers = text.split(QLatin1Char(' '));
    if (numbers.size() != 4)
        raiseError(ErrorNumber::TypeMismatch);
    int place[4] = {};
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        place[i] = numbers[i].toInt(&ok);
        if (!ok)
            raiseError(ErrorNumber::TypeMismatch);
    }
    return {place[0], place[1], place[2], place[3]};
}

QString toText(const QString& value) {
    return value;
}
QString toText(int value) {
    return QString::number(value);
}
QString toText(bool value) {
    return fromBoolean(value);
}
// A null QRect writes as "0 0 0 0", not as empty text.
QString toText(const QRect& value) {
    return QStringLiteral("%1 %2 %3 %4")
        .arg(value.x())
        .arg(value.y())
        .arg(value.width())
        .arg(value.height());
}

} // namespace

// These templates are defined only here. The explicit instantiations below are what other files
// link against, so a Key of any other type fails to link.
template <typename T> T get(const Key<T>& key) {
    return fromText<T>(read(key));
}
template <typename T> T usable(const Key<T>& key) {
    try {
        T value = get(key);
        // A key without a check accepts any converted value. PreviewPlace's check rejects a 50 x
        // 50 place, so usable returns the default, whose empty text converts to a null QRect.
        if (!key.check || key.check(value))
            return value;
    } catch (const RuntimeError&) {
        // Text that does not convert is as good as none.
    }
    // The default text is converted outside the try, so a default that does not convert raises
    // from here.
    return fromText<T>(key.defaultText);
}
template <typename T> void set(const Key<T>& key, const T& value) {
    write(key, toText(value));
}
// The store's value types.
template QString get(const Key<QString>&);
template int get(const Key<int>&);
template bool get(const Key<bool>&);
template QRect get(const Key<QRect>&);
template QString usable(const Key<QString>&);
template int usable(const Key<int>&);
template bool usable(const Key<bool>&);
template QRect usable(const Key<QRect>&);
template void set(const Key<QString>&, const QString&);
template void set(const Key<int>&, const int&);
template void set(const Key<bool>&, const bool&);
template void set(const Key<QRect>&, const QRect&);

// Opens a store only to ask its path; nothing is read or written.
QString fileName() {
    return store().fileName();
}

} // namespace Settings
