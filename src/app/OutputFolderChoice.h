#pragma once

#include <QString>

#include <optional>

class Dialogs;

// The "..." button beside the output folder: browse for a folder, starting at the one chosen
// last, and remember the choice. Returns the text the output folder box is to show (the folder
// with a trailing "/"), or nothing when the user cancelled. Errors show the box with tag.
std::optional<QString> browseOutputFolder(Dialogs& dialogs, const QString& tag);
