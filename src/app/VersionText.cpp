#include "VersionText.h"

#include "convert/LibraryVersion.h"
#include "platform/Environment.h"

#include <QCoreApplication>

QString versionText() {
    QString text = QStringLiteral("brindlewick %1\n").arg(QStringLiteral(BRINDLEWICK_VERSION));
    const QString library = imageMagickVersion();
    text += library.isEmpty()
                ? QCoreApplication::translate("CommandLine", "ImageMagick: not found\n")
                : library + QLatin1Char('\n');
    return text;
}

QString imageMagickVersion() {
    // As a worker greets the pool: the same words a run's workers would tell.
    return askLibraryVersion(Environment::real().converterWorker, 5000).trimmed();
}
