#include "VersionText.h"

#include "platform/Environment.h"

#include <QCoreApplication>
#include <QProcess>

QString versionText() {
    QString text = QStringLiteral("brindlewick %1\n").arg(QStringLiteral(BRINDLEWICK_VERSION));
    const QString library = imageMagickVersion();
    text += library.isEmpty()
                ? QCoreApplication::translate("CommandLine", "ImageMagick: not found\n")
                : library + QLatin1Char('\n');
    return text;
}

QString imageMagickVersion() {
    QProcess worker;
    worker.start(Environment::real().converterWorker, {QStringLiteral("--version")});
    return worker.waitForFinished(5000)
               ? QString::fromUtf8(worker.readAllStandardOutput()).trimmed()
               : QString();
}
