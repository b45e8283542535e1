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
QByteArray pathToBytes(const QString& path);

// The path as a user can read it: escaped bytes show as the replacement character.
QString displayPath(const QString& path);
