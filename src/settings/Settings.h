#pragma once

#include <QString>

// The per-user settings store: file Marrowfen.conf in the user's configuration folder, group
// [Brindlewick]. Every value is text and every write reaches the disk at once.
namespace Settings {

struct Key {
    QString name;
    QString defaultText;
};

// Each key once, with the default a missing key reads as.
namespace Keys {
inline const Key IconSize{QStringLiteral("Icon Size"), QStringLiteral("2")};
inline const Key Text2{QStringLiteral("Text2"), QStringLiteral("32")};
inline const Key Text1{QStringLiteral("Text1"), QString()}; // default: the desktop folder
inline const Key Option8{QStringLiteral("Option8"), QStringLiteral("1")};
inline const Key Option9{QStringLiteral("Option9"), QStringLiteral("0")};
inline const Key LastFolderDot{QStringLiteral("LastFolderDot"), QString()};
inline const Key LastFolder{QStringLiteral("LastFolder"), QString()};
inline const Key Extension{QStringLiteral("Extension"), QStringLiteral("jpg")};
inline const Key Snapshot{QStringLiteral("Snapshot"), QString()};
} // namespace Keys

// The stored text, or the key's default when the key is missing.
QString read(const Key& key);
// The stored text, or the given default when the key is missing.
QString read(const Key& key, const QString& defaultText);
bool contains(const Key& key);
// Stores the text and syncs; a store that cannot be written raises error 70.
void write(const Key& key, const QString& value);

// Text to a 16-bit integer: blanks allowed, halves round to even; not a number raises 13,
// outside -32768..32767 raises 6.
int toInteger(const QString& text);
// "True"/"False" in any letter case, or a number (non-zero is true); anything else raises 13.
bool toBoolean(const QString& text);
QString fromBoolean(bool value);

// Where the store lives (for tests and the README).
QString fileName();

} // namespace Settings
