#include "Settings.h"

#include "platform/PathBytes.h"
#include "platform/Rounding.h"
#include "platform/RuntimeError.h"

#include <QCoreApplication>
#include <QSettings>

#include <cmath>

namespace Settings {
namespace {
const QString kGroup = QStringLiteral("Brindlewick");

QSettings store() {
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Marrowfen"));
}

// The store writes text as UTF-8, which cannot carry a path's stray bytes; such a text goes in
// as its bytes (the file shows "@ByteArray(...)") and comes back as the same text.
QVariant storedForm(const QString& text) {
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
    s.sync();
    if (s.status() != QSettings::NoError)
        raiseError(ErrorNumber::PermissionDenied,
                   QCoreApplication::translate("Settings", "Cannot write the settings file %1")
                       .arg(s.fileName()));
}

int toInteger(const QString& text) {
    bool ok = false;
    const double number = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(number))
        raiseError(ErrorNumber::TypeMismatch);
    const double rounded = roundHalfToEven(number);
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

QString toText(const QString& value) {
    return value;
}
QString toText(int value) {
    return QString::number(value);
}
QString toText(bool value) {
    return fromBoolean(value);
}

template <typename T> T get(const Key<T>& key) {
    return fromText<T>(read(key));
}
template <typename T> void set(const Key<T>& key, const T& value) {
    write(key, toText(value));
}
} // namespace

int iconSize() {
    return get(Keys::IconSize);
}
void setIconSize(int option) {
    set(Keys::IconSize, option);
}
QString userSize() {
    return get(Keys::Text2);
}
void setUserSize(const QString& text) {
    set(Keys::Text2, text);
}
QString outputFolder(const QString& whenMissing) {
    return read(Keys::Text1, whenMissing);
}
void setOutputFolder(const QString& folder) {
    set(Keys::Text1, folder);
}
bool saveToFolder() {
    return get(Keys::Option8);
}
bool saveBesideSource() {
    return get(Keys::Option9);
}
void setSaveOptions(bool toFolder, bool besideSource) {
    set(Keys::Option8, toFolder);
    set(Keys::Option9, besideSource);
}
QString lastOutputFolder() {
    return get(Keys::LastFolderDot);
}
void setLastOutputFolder(const QString& folder) {
    set(Keys::LastFolderDot, folder);
}
QString lastAddedFolder() {
    return get(Keys::LastFolder);
}
void setLastAddedFolder(const QString& folder) {
    set(Keys::LastFolder, folder);
}
QString lastFilesFolder() {
    return get(Keys::LastFilesFolder);
}
void setLastFilesFolder(const QString& folder) {
    set(Keys::LastFilesFolder, folder);
}
QString extension() {
    return get(Keys::Extension);
}
void setExtension(const QString& extension) {
    set(Keys::Extension, extension);
}
QString snapshot() {
    return get(Keys::Snapshot);
}
bool severalSizes() {
    return get(Keys::SeveralSizes);
}
void setSeveralSizes(bool on) {
    set(Keys::SeveralSizes, on);
}
bool squareIcons() {
    return get(Keys::SquareIcons);
}
void setSquareIcons(bool on) {
    set(Keys::SquareIcons, on);
}
bool oneAtATime() {
    return get(Keys::OneAtATime);
}
void setOneAtATime(bool on) {
    set(Keys::OneAtATime, on);
}

QString fileName() {
    return store().fileName();
}

} // namespace Settings
