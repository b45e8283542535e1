#pragma once

#include <QString>

struct RunReport;

// True when the run ends with the plain "Done." box.
bool isPlainlyDone(const RunReport& report);
// The final message: "Done." when every picture converted; otherwise how many of how many
// failed (or were converted before a stop), the converter's problem, the first failures with
// their reasons, and the icons that got a new name.
QString reportText(const RunReport& report);
// The window's final box: the message above with the counts right under its first line.
QString finalBoxText(const RunReport& report);
// Every failed picture with its reason and every renamed icon, for the box's details.
QString reportDetails(const RunReport& report);
// "3 converted" or "58 converted, 2 failed": the pictures the run went through that have no
// icon count as failed.
QString countsText(const RunReport& report);
// Why a typed size stops a run (or a preview) before it starts, and what to type instead.
QString unusableSizeText(const QString& size);
