#pragma once

#include <QByteArray>
#include <QString>

// A Linux file name is any bytes, and not every name is valid UTF-8. These two turn a path's
// bytes into text and back without loss: valid UTF-8 decodes as usual, and every byte that is
// not part of a valid sequence becomes one lone surrogate U+DC80..U+DCFF (the "surrogateescape"
// convention), which pathToBytes turns back into the same byte. Every place that hands a path
// to the system or takes one from it goes through this pair; Qt's own file functions decode
// such bytes lossily.
QString pathFromBytes(const QByteArray& bytes);
QString pathFromBytes(const char* bytes, qsizetype size);
QByteArray pathToBytes(const QString& path);

// The character that starts at bytes[at], decoded as pathFromBytes decodes it (a stray byte
// gives its escape), and moves at past it. For code that reads names without building text.
char32_t nextCharacter(const char* bytes, qsizetype size, qsizetype& at);

// True when the text holds escaped bytes, so that its bytes are not valid UTF-8.
bool hasEscapedBytes(const QString& path);

// The path as a user can read it: escaped bytes show as the replacement character.
QString displayPath(const QString& path);

// A path that came from Qt's own file functions (a dialog's result, say), where each byte that
// is not UTF-8 became U+FFFD, back to the path of the entry it names: every part of it that
// holds U+FFFD and names nothing as it stands is matched against the entries of its folder,
// read with readdir, as Qt would have shown them. Parts that match nothing stay as they are.
QString pathFromQtName(const QString& path);
