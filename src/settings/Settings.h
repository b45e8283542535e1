#pragma once

#include <QRect>
#include <QString>

#include <utility>

// The per-user settings store: file Marrowfen.conf in the user's configuration folder, group
// [Brindlewick]. Every value is text and every write reaches the disk at once. A text that
// holds bytes of a path that are not UTF-8 is kept as those bytes, so every folder name comes
// back as it was; every other text is stored as it stands.
namespace Settings {

// A key as the store knows it: its name and the text a missing key reads as.
struct KeyName {
    QString name;
    QString defaultText;
};

// A key of the table. The value type says how its text converts: QString as it stands, int with
// toInteger and decimal text, bool with toBoolean and "True"/"False", QRect as "x y width
// height" (an empty text is no place). A key whose stored value the program can do without
// may carry a check: usable() takes only a value that passes it.
template <typename T> struct Key : KeyName {
    using Check = bool (*)(const T&);
    Key(QString name, QString defaultText, Check check = nullptr)
        : KeyName{std::move(name), std::move(defaultText)}, check(check) {}
    Check check;
};

// Every key of the store, once, with its default, its type and any check of its own.
namespace Keys {
// The number of the selected size option, 1 to 7.
inline const Key<int> IconSize{QStringLiteral("Icon Size"), QStringLiteral("2")};
// The user-defined size as typed.
inline const Key<QString> TypedSize{QStringLiteral("Text2"), QStringLiteral("32")};
// The output folder; when missing, the caller's default (the desktop folder) applies.
inline const Key<QString> OutputFolder{QStringLiteral("Text1"), QString()};
// "Save results to this folder:" is selected.
inline const Key<bool> SaveToFolder{QStringLiteral("Option8"), QStringLiteral("1")};
// "Save results in folder of original file" is selected.
inline const Key<bool> SaveBeside{QStringLiteral("Option9"), QStringLiteral("0")};
// The last output folder chosen with "...".
inline const Key<QString> LastOutputFolder{QStringLiteral("LastFolderDot"), QString()};
// The last folder chosen for adding all its pictures.
inline const Key<QString> LastFolder{QStringLiteral("LastFolder"), QString()};
// The folder pictures were last picked from with "Add JPG File(s)", where the dialog opens next.
inline const Key<QString> LastFilesFolder{QStringLiteral("Last Added Folder"), QString()};
// The extension last typed for adding a folder.
inline const Key<QString> Extension{QStringLiteral("Extension"), QStringLiteral("jpg")};
// The scrambled record of the sample pictures.
inline const Key<QString> Snapshot{QStringLiteral("Snapshot"), QString()};
// The window's icon and run options, each on or off.
inline const Key<bool> SeveralSizes{QStringLiteral("Several Sizes"), QStringLiteral("False")};
inline const Key<bool> SquareIcons{QStringLiteral("Square Icons"), QStringLiteral("False")};
inline const Key<bool> OneAtATime{QStringLiteral("One At A Time"), QStringLiteral("False")};
// Where the preview window was last, and its size, in screen pixels. A place smaller than
// 100 x 100 pixels was edited by hand or comes from a broken screen; the preview would open too
// small to use, so it is no place.
inline const Key<QRect> PreviewPlace{
    QStringLiteral("Preview Place"), QString(),
    [](const QRect& place) { return place.width() >= 100 && place.height() >= 100; }};
} // namespace Keys

// ---- The stored text ----------------------------------------------------------------------

// The stored text, or the key's default when the key is missing.
QString read(const KeyName& key);
// The stored text, or the given default when the key is missing.
QString read(const KeyName& key, const QString& defaultText);
bool contains(const KeyName& key);
// Stores the text and syncs; a store that cannot be written raises error 70.
void write(const KeyName& key, const QString& text);

// ---- Conversions ----------------------------------------------------------------------------

// Text to a 16-bit integer: blanks allowed, halves round to even; not a number raises 13,
// outside -32768..32767 raises 6.
int toInteger(const QString& text);
// "True"/"False" in any letter case, or a number (non-zero is true); anything else raises 13.
bool toBoolean(const QString& text);
QString fromBoolean(bool value);

// ---- Typed values: each converted as its key's type says --------------------------------

// The key's value: the stored text converted as the key's type says, or its default when the
// key is missing. A stored text that does not convert raises 13 (or 6 for a number out of range);
// the key's check is not asked, as the window shows what it reads and reports what it cannot.
template <typename T> T get(const Key<T>& key);
// The key's value where the program can go on without the stored one: the stored value when it
// converts and passes the key's check, else the value of the key's default. A value edited by
// hand into nonsense is then as good as none, and raises nothing.
template <typename T> T usable(const Key<T>& key);
// Stores the value as its key's type writes it; raises error 70 as write does.
template <typename T> void set(const Key<T>& key, const T& value);

// Where the store lives (for tests and the README).
QString fileName();

} // namespace Settings
