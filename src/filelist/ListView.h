#pragma once

#include <QTreeView>

class FileListModel;

// The file list on screen: one column of plain path texts, smooth with 100,000 entries.
class ListView : public QTreeView {
    Q_OBJECT
public:
    explicit ListView(QWidget* parent = nullptr);

    FileListModel* fileList() const;
};
