/*
 * Builds a pointer from a cursor file: the picture comes through QPixmap, and the hot spot is read
 * from the file's header, or given as -1,-1 when it cannot be, which lets QCursor centre it.
 */
#include "HandPointer.h"

#include "platform/RuntimeError.h"

#include <QCoreApplication>
#include <QFile>
#include <QPixmap>

namespace {
// A .cur file keeps its hot spot where an .ico keeps planes and bit count.
QPoint cursorHotSpot(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {-1, -1};
    const QByteArray head = f.read(14);
    // Only type 2 (a cursor) has a hot spot. The x and y are little-endian words at offsets 10 and
    // 12, so bytes 10 and 11 of 05 00 give x = 5.
    if (head.size() < 14 || head.at(2) != 2)
        return {-1, -1};
    auto word = [&](int at) {
        return int(quint8(head.at(at))) | (int(quint8(head.at(at + 1))) << 8);
    };
    return {word(10), word(12)};
}
} // namespace

QCursor loadHandPointer(const QString& file) {
    const QPixmap picture(file);
    if (picture.isNull())
        raiseError(ErrorNumber::InvalidPicture,
                   QCoreApplication::translate("MainPanel", "Invalid picture: %1").arg(file));
    const QPoint hot = cursorHotSpot(file);
    return QCursor(picture, hot.x(), hot.y());
}
