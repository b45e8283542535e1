#pragma once

#include <QString>

#include <array>

class Dialogs;
class FileListModel;
class MousePointerOwner;
class ProgressBar;
class QLineEdit;
class QRadioButton;

namespace ConversionRun {

// The main window's controls that a run reads and writes.
struct Controls {
    Dialogs& dialogs;
    MousePointerOwner& pointer;
    FileListModel& list;
    ProgressBar& progressBar;
    const std::array<QRadioButton*, 10>& options; // Option1..Option9 at [1]..[9]
    const QLineEdit& text1;                       // the output folder
    const QLineEdit& text2;                       // the user-defined size
    const QString& programFolder;
};

// "Start Converting": runs the converter once per listed picture, in list order, and writes
// one icon per picture into the output folder or beside the picture. isConverting is the
// window's guard that turns a second click during a run into nothing. Ends with "Done." when
// every file converted, otherwise with one box naming the files that failed and why.
void PushButton2_Click(const Controls& controls, bool& isConverting);

} // namespace ConversionRun
