/*
 * Gives the translated phrases that say why a picture was not converted. Most are fixed sentences.
 * forReason maps a worker's reason to one of them, passing the library's words on where that
 * reason uses them. tooLarge reads those words into a size and limit through readTooLargeWords.
 */
#include "FailureText.h"

#include "convert/TooLargeWords.h"

QString FailureText::workerMissing(const QString& program) {
    return tr("Brindlewick's converter \"%1\" is missing or cannot be run. "
              "Please install "
              "Brindlewick again.")
        .arg(program.isEmpty() ? QStringLiteral("brindlewick-convert") : program);
}

QString FailureText::noFreeWorker() {
    return tr("no converter was free for it");
}

QString FailureText::emptyFile() {
    return tr("it is empty");
}

QString FailureText::unreadableFile(const QString& why) {
    return tr("the file cannot be read: %1").arg(why);
}

QString FailureText::notAPicture() {
    return tr("not a picture Brindlewick can read");
}

QString FailureText::unreadableAnswer() {
    return tr("the converter gave an answer Brindlewick cannot read");
}

QString FailureText::workerNotStarted(const QString& error) {
    return tr("the converter could not be started: %1").arg(error);
}

QString FailureText::workerCrashed() {
    return tr("the converter stopped while converting it (it crashed or was ended)");
}

QString FailureText::workerEnded(int status) {
    return tr("the converter ended while converting it (status %1)").arg(status);
}

QString FailureText::timedOut() {
    return tr("the converter did not answer in time and was stopped");
}

QString FailureText::abandoned() {
    return tr("stopped before it was converted");
}

QString FailureText::tooLarge(const QString& words) {
    // This works in three steps. No words give a bare "too large". Words that cannot be read are
    // shown as they are. Read words give the picture's size and the limit.
    if (words.isEmpty())
        return tr("too large");
    const std::optional<worker::TooLarge> size = worker::readTooLargeWords(words.toStdString());
    if (!size)
        return tr("too large: %1").arg(words);
    const QString seen = QStringLiteral("%1 x %2").arg(size->width).arg(size->height);
    if (size->limit == worker::SizeLimit::Side)
        return tr("too large: %1, wider or taller than %2 pixels").arg(seen).arg(size->most);
    // The pixel limit is shown in whole millions by integer division, so a most of 2500000 shows
    // as 2.
    return tr("too large: %1, more than %2 million pixels").arg(seen).arg(size->most / 1000000);
}

QString FailureText::forReason(worker::Reason reason, const QString& words) {
    switch (reason) {
    case worker::Reason::NotAPicture:
        return notAPicture();
    case worker::Reason::TooLarge:
        return tooLarge(words);
    case worker::Reason::TooLargeForLimits:
        return tr("too large for this computer's ImageMagick limits");
    case worker::Reason::Damaged:
        return tr("the picture is damaged");
    case worker::Reason::OutOfMemory:
        return tr("the picture needs more memory than one conversion may take");
    case worker::Reason::BadRequest:
        return tr("the converter did not understand what it was asked to make");
    case worker::Reason::Unreadable:
        return unreadableFile(words);
    case worker::Reason::CoderMissing:
        return tr("ImageMagick could not load its %1 coder")
            .arg(words.section(QStringLiteral(": "), 0, 0));
    case worker::Reason::Failed:
        // Failed, and any value outside the enumerators, falls through to the general sentence
        // below.
        break;
    }
    return tr("ImageMagick could not convert it");
}

QString FailureText::damagedWarning(const QString& words) {
    return tr("the picture is damaged (%1)").arg(words);
}
