#pragma once

#include <QString>

// Empties the settings store the test program points at (XDG_CONFIG_HOME is set per test).
void clearSettings();

// Reads a stored setting as text; a missing key gives "<missing>".
QString storedSetting(const QString& key);

// A copy of this test program in a folder every user can reach, for re-running a check as an
// unprivileged user: the build folder itself may sit where that user cannot go.
QString programCopyForOtherUsers();

#include <QList>

struct Environment;

// The processes whose parent is the given one (zombies, which are already gone, left out).
QList<qint64> childProcesses(qint64 parent);
// True while the process exists and has not ended.
bool processIsAlive(qint64 pid);

// Writes a JPEG picture of that size (a gradient, so that it is no flat colour); the test fails
// when it cannot.
void makeTestPicture(const QString& path, int width, int height);

// A JPEG whose frame header claims another size: the first SOF0 marker's height and width
// rewritten; empty when there is no such marker.
QByteArray withClaimedSize(QByteArray jpeg, int width, int height);

// A PNG whose IHDR claims another size, its checksum made good so that only the size is wrong.
QByteArray withClaimedPngSize(QByteArray png, quint32 width, quint32 height);
// A GIF whose logical screen claims another size; its frames stay as they are.
QByteArray withClaimedGifScreen(QByteArray gif, int width, int height);

// A JPEG that says how it is to be turned: an EXIF block with only the Orientation tag (1 to 8)
// put right after its start, as cameras write it.
QByteArray withOrientation(const QByteArray& jpeg, int orientation);

// Writes a picture (in the format the name's extension says) whose four quarters have colours of
// their own: top left red, top right green, bottom left blue, bottom right yellow, so that
// every turn and flip puts a different colour in each corner.
void makeQuartersPicture(const QString& path, int width, int height);

// Makes a chain of folders, levels deep, each named name, below the open folder, however long
// its path grows; returns the lowest one open (the caller closes it), or -1.
int makeDeepFolders(int below, const QByteArray& name, int levels);
// Removes everything below the open folder, however deep, by descriptors (paths that long
// cannot be named whole), and closes it.
void removeEverythingBelow(int folder);

// A file's bytes, read through the path's own bytes (any name works); "<missing>" when it cannot
// be read.
QByteArray fileBytes(const QString& path);
// Writes the bytes as the whole file; the test fails when it cannot.
void writeFile(const QString& path, const QByteArray& bytes);

// An environment for tests: a program folder that does not exist and no data folders (so
// nothing beside the test program or installed on the machine is picked up), the build's own
// converter worker, the pointer at the top left, an exit that fails the test, a 1 ms poll.
Environment testEnvironment();

// The environment every window and view of a test program is built with; a test changes its
// fields where it needs another program folder, pointer or exit.
Environment& testEnv();
