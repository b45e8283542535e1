#pragma once

#include "platform/ErrorTrap.h"

#include <QByteArray>
#include <QString>

class Dialogs;
class FileListModel;
struct Environment;

// The key both scrambler directions use.
inline const QString kSampleKey = QStringLiteral("marigold");

// The "Samples" folder: beside the program in a build, in share/brindlewick once installed.
QString sampleFolder(const Environment& environment);

// Records the pictures of the sample folder, joined with "|" and scrambled, in the "Snapshot"
// setting (the empty text when there are none).
void buildSampleList(const QString& sampleFolder);

// Appends the recorded samples that still exist and are not listed yet, then offers to open the
// sample folder in the file manager. A record that names pictures which are gone (the program
// was moved, installed, or its build folder removed) is built afresh from the sample folder
// first, so the button keeps working.
void loadSampleFiles(FileListModel& list, Dialogs& dialogs, const QString& sampleFolder);

// The one step of the "Load Sample/Example Files" button.
enum class SamplesStep { LoadSamples };

// The "Load Sample/Example Files" button: loadSampleFiles under the handler's error trap.
void loadSamplesClicked(FileListModel& list, Dialogs& dialogs, const QString& sampleFolder,
                        const StepNumbers<SamplesStep>& numbers);

// The record's light scrambling, byte by byte with the key wrapping around: sums over 255 lose
// 255, differences under 1 gain 255. Texts are scrambled as UTF-8 and each resulting byte is
// kept as one Latin-1 character, so any path round-trips. A record of a few hundred bytes takes
// microseconds, so neither gives the event loop a turn.
QByteArray scrambleBytes(const QByteArray& bytes, const QByteArray& key);
QByteArray unscrambleBytes(const QByteArray& bytes, const QByteArray& key);
QString scrambleText(const QString& text, const QString& key);
QString unscrambleText(const QString& text, const QString& key);
