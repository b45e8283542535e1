/*
 * Runs icotool on a copy of an icon to list its pictures, then parses that listing into picture
 * sizes; a failure at any step gives an empty result.
 */
#include "IconListing.h"

#include "TestSupport.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryFile>

QString iconListing(const QString& icon) {
    // Read from a copy under a plain name, since the icon's own name may be any bytes.
    const QByteArray bytes = fileBytes(icon);
    // fileBytes marks an unreadable file with "<missing>", which gives an empty listing.
    if (bytes == "<missing>")
        return {};
    QTemporaryFile copy;
    if (!copy.open())
        return {};
    copy.write(bytes);
    // Flushed so icotool sees every byte; the copy is deleted only when it goes out of scope,
    // after icotool has ended.
    copy.flush();
    QProcess icotool;
    icotool.start(QStringLiteral("icotool"), {QStringLiteral("-l"), copy.fileName()});
    if (!icotool.waitForFinished(30000) || icotool.exitStatus() != QProcess::NormalExit ||
        icotool.exitCode() != 0)
        return {};
    return QString::fromLocal8Bit(icotool.readAllStandardOutput()).trimmed();
}

QList<QSize> iconPictureSizes(const QString& icon) {
    QList<QSize> sizes;
    // Static, so the pattern is compiled only once; each match gives one picture's width and
    // height.
    static const QRegularExpression entry(QStringLiteral("--width=(\\d+) --height=(\\d+)"));
    auto it = entry.globalMatch(iconListing(icon));
    while (it.hasNext()) {
        const auto m = it.next();
        sizes << QSize(m.captured(1).toInt(), m.captured(2).toInt());
    }
    return sizes;
}
