#pragma once

#include <QString>

class Dialogs;
class FileListModel;

// "Add JPG File(s)": the user picks one or more pictures of one folder in the open-file dialog
// and their full paths are appended in the dialog's order, without any test for duplicates.
// The dialog offers JPEG pictures first, then every picture and every file, and opens in the
// folder pictures were last picked from (the user's pictures folder the first time).
// A selection too long for the dialog's 30000-character result sends the user to "Add All";
// other errors show the box with tag.
void addPicturesFromDialog(Dialogs& dialogs, const QString& tag, FileListModel& list);
