#pragma once

#include <QString>

class Dialogs;
class FileListModel;

// Records the pictures of the "Samples" folder beside the program in the "Snapshot" setting.
void BuildSampleList();
