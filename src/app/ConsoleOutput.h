#pragma once

#include <QByteArray>
#include <QString>

#include <cstdio>

struct PictureResult;

// What the program writes on its standard streams when it runs without a window.

// Writes the bytes at once, as they are. A failure on standard output is remembered for
// checkedStandardOutput(), and nothing more is written there after it.
void writeOut(FILE* stream, const QByteArray& bytes);
// The exit status once standard output is done with: when anything written there was lost (a
// full disk), one line on standard error says why and a status of 0 becomes 1, as other tools
// do; otherwise the status as it is.
int checkedStandardOutput(int status);

// A message of the program's own on standard error, under its name.
void tellOnStandardError(const QString& text);

// A name may hold any byte but '/' and NUL: a newline in one would split its line in two, and
// an escape sequence would reach the terminal. Control bytes and the backslash are written
// escaped, so that each line stays one line a script can read back; every other byte, UTF-8 or
// not, is written as it is.
QByteArray escapedForOneLine(const QByteArray& bytes);

// The line standard output gets for a picture once it is done: converted, converted with a
// warning, or failed and why.
QByteArray pictureResultLine(const PictureResult& result);
