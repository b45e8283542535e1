#pragma once

#include "convert/RunVocabulary.h"

#include <QByteArray>
#include <QObject>

#include <memory>

class QThreadPool;

// Puts a run's icons in place, each whole (replaceWithIcon), on threads of the run's own: a
// write waits for the disk, which must hold up neither the window's drawing (on Qt's shared
// pool) nor be held up by it, and the next converter is already at work meanwhile. Told of
// each write on the thread that asked for it; waits for every write before it goes.
class IconWriters : public QObject {
    Q_OBJECT
public:
    // Enough threads for the answers of `converters` converters at once.
    explicit IconWriters(int converters, QObject* parent = nullptr);
    ~IconWriters() override;

    // Writes the icon at picture.icon.
    void write(const PictureResult& picture, const QByteArray& icon);
    // Writes asked for and not told yet.
    int inHand() const { return m_inHand; }

signals:
    // The picture converted when its icon is in place, or not, with the reason.
    void written(const PictureResult& picture);

private:
    std::unique_ptr<QThreadPool> m_threads;
    int m_inHand = 0;
};
