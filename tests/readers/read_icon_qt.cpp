// Reads an icon with Qt's own ICO reader and saves every entry it gives, in the reader's order, as
// OUTDIR/entry<N>.png in 8-bit RGBA, for check_readers.py to compare.
// Usage: read_icon_qt ICON OUTDIR. Exit status 0 when every entry was read and saved.

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QImageReader>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 3) {
        std::fprintf(stderr, "usage: read_icon_qt ICON OUTDIR\n");
        return 2;
    }
    // Named, so that Qt's ICO reader is the one that reads it whatever the file says.
    QImageReader reader(arguments[1], "ico");
    const int count = reader.imageCount();
    if (count <= 0) {
        std::fprintf(stderr, "no entries: %s\n", qPrintable(reader.errorString()));
        return 1;
    }
    const QDir out(arguments[2]);
    for (int n = 0; n < count; ++n) {
        if (!reader.jumpToImage(n)) {
            std::fprintf(stderr, "entry %d: cannot jump to it\n", n);
            return 1;
        }
        const QImage image = reader.read();
        if (image.isNull()) {
            std::fprintf(stderr, "entry %d: %s\n", n, qPrintable(reader.errorString()));
            return 1;
        }
        const QString path = out.filePath(QStringLiteral("entry%1.png").arg(n));
        if (!image.convertToFormat(QImage::Format_RGBA8888).save(path, "PNG")) {
            std::fprintf(stderr, "entry %d: cannot write %s\n", n, qPrintable(path));
            return 1;
        }
    }
    return 0;
}
