/*
 * Turns a RunReport into the texts that close a run. headline picks one sentence, and reportBody
 * appends the converter's problem, the failures, the warnings and the renamed icons, each list cut
 * after kFailuresInFull entries with a count of the rest. reportText joins the two parts, and
 * finalBoxText puts countsText between them. reportDetails lists every entry uncut, with "\n"
 * where the other texts use "\r". All strings use the ConversionEngine translation context, except
 * unusableSizeText, which keeps MainPanel's.
 */
#include "RunReportText.h"

#include "convert/ConversionEngine.h"
#include "convert/IconSize.h"
#include "platform/PathBytes.h"

#include <QCoreApplication>
#include <QStringList>

// The texts keep the engine's translation context, where their translations are.
namespace {
// The final box shows this many failures with the converter's own words, then a count.
constexpr int kFailuresInFull = 3;

// One file takes the singular phrase; any other count, zero included, takes the "%1 files" form,
// so 40 gives "40 files".
QString filesText(int count) {
    return count == 1 ? QCoreApplication::translate("ConversionEngine", "1 file")
                      : QCoreApplication::translate("ConversionEngine", "%1 files").arg(count);
}

// Says how many entries a capped list left out: with 5 failures and 3 shown, more is 2 and the
// text reads "and 2 more files.".
QString moreText(int more) {
    return QCoreApplication::translate("ConversionEngine", "and %1 more %2.")
        .arg(more)
        .arg(more == 1 ? QCoreApplication::translate("ConversionEngine", "file")
                       : QCoreApplication::translate("ConversionEngine", "files"));
}

// The path and the converter's reason are parted by a colon and a "\r" break, as the report's
// other two-part lines are.
QString failureLine(const PictureResult& failure) {
    return displayPath(failure.source) + QStringLiteral(":\r") + failure.reason;
}

QString renamedLine(const PictureResult& picture) {
    return displayPath(picture.source) + QStringLiteral(" -> ") + displayPath(picture.icon);
}

QString warningLine(const PictureResult& picture) {
    return displayPath(picture.source) + QStringLiteral(":\r") + picture.warning;
}

QString warningsHeading() {
    return QCoreApplication::translate("ConversionEngine",
                                       "These pictures were converted with a warning:");
}

QString renamedHeading() {
    return QCoreApplication::translate("ConversionEngine",
                                       "These icons got a new name, as an earlier picture of "
                                       "this run, or a file that is no icon, had taken theirs:");
}
} // namespace

// Warnings, renamed icons or a converter problem keep even a fully converted run from counting as
// plainly done.
bool isPlainlyDone(const RunReport& report) {
    return report.allConverted() && report.renamed.isEmpty() && report.warnings.isEmpty() &&
           report.converterProblem.isEmpty();
}

namespace {
// The report's first line: how the run went, in one sentence.
QString headline(const RunReport& report) {
    if (isPlainlyDone(report))
        return QCoreApplication::translate("ConversionEngine", "Done.");
    // Tested before allConverted, so a stopped run always gets this sentence; 10 converted of a
    // total of 40 gives "Stopped: 10 of 40 files were converted."
    if (report.stopped)
        // The count decides the verb in some languages: it is the plural's number.
        return QCoreApplication::translate("ConversionEngine", "Stopped: %n of %1 were converted.",
                                           nullptr, report.converted)
            .arg(filesText(report.total));
    // Reached only when the run was not stopped: a fully converted run with warnings, renamed
    // icons or a converter problem still opens with "Done.", and those parts follow in the body.
    if (report.allConverted())
        return QCoreApplication::translate("ConversionEngine", "Done.");
    // Counts the failed pictures against report.pictures, not report.total: 60 pictures with 58
    // converted give "2 of 60 files could not be converted."
    return QCoreApplication::translate("ConversionEngine", "%n of %1 could not be converted.",
                                       nullptr, report.pictures - report.converted)
        .arg(filesText(report.pictures));
}

// What follows the first line: the converter's problem, the failures, the warnings and the
// renamed icons, each part after an empty line.
QString reportBody(const RunReport& report) {
    QString text;
    // Each part opens with two "\r" breaks, so it stands after an empty line; a report with none
    // of these parts gives "" and the headline stands alone.
    if (!report.converterProblem.isEmpty())
        text += QStringLiteral("\r\r") + report.converterProblem;
    for (int k = 0; k < report.failures.size() && k < kFailuresInFull; ++k)
        text += QStringLiteral("\r\r") + failureLine(report.failures.at(k));
    if (report.failures.size() > kFailuresInFull)
        text += QStringLiteral("\r\r") + moreText(int(report.failures.size()) - kFailuresInFull);
    // Warnings and renamed icons get a heading, with their entries under it on single breaks,
    // capped at the same count as failures.
    if (!report.warnings.isEmpty()) {
        text += QStringLiteral("\r\r") + warningsHeading();
        for (int k = 0; k < report.warnings.size() && k < kFailuresInFull; ++k)
            text += QStringLiteral("\r") + warningLine(report.warnings.at(k));
        if (report.warnings.size() > kFailuresInFull)
            text += QStringLiteral("\r") + moreText(int(report.warnings.size()) - kFailuresInFull);
    }
    if (!report.renamed.isEmpty()) {
        text += QStringLiteral("\r\r") + renamedHeading();
        for (int k = 0; k < report.renamed.size() && k < kFailuresInFull; ++k)
            text += QStringLiteral("\r") + renamedLine(report.renamed.at(k));
        if (report.renamed.size() > kFailuresInFull)
            text += QStringLiteral("\r") + moreText(int(report.renamed.size()) - kFailuresInFull);
    }
    return text;
}
} // namespace

QString reportText(const RunReport& report) {
    return headline(report) + reportBody(report);
}

QString finalBoxText(const RunReport& report) {
    // The counts go right under the first line, where they are read before any list of failures.
    return headline(report) + QLatin1Char('\r') + countsText(report) + reportBody(report);
}

// Every failure, warning and renamed icon is listed with no cap, lines joined by "\n" and parts
// separated by an empty line; "" when the report has none of them.
QString reportDetails(const RunReport& report) {
    QStringList parts;
    for (const PictureResult& failure : report.failures)
        parts << displayPath(failure.source) + QStringLiteral(":\n") + failure.reason;
    if (!report.warnings.isEmpty()) {
        QStringList lines{warningsHeading()};
        for (const PictureResult& picture : report.warnings)
            lines << displayPath(picture.source) + QStringLiteral(": ") + picture.warning;
        parts << lines.join(QLatin1Char('\n'));
    }
    if (!report.renamed.isEmpty()) {
        QStringList lines{renamedHeading()};
        for (const PictureResult& picture : report.renamed)
            lines << renamedLine(picture);
        parts << lines.join(QLatin1Char('\n'));
    }
    return parts.join(QStringLiteral("\n\n"));
}

QString countsText(const RunReport& report) {
    QString converted =
        QCoreApplication::translate("ConversionEngine", "%n converted", nullptr, report.converted);
    // Zero or less failed leaves only the converted count: 3 of 3 gives "3 converted", while 58 of
    // 60 gives "58 converted, 2 failed".
    const int failed = report.pictures - report.converted;
    if (failed <= 0)
        return converted;
    // The joined pair is translated too, with "converted, failed" as its disambiguation, so a
    // language can order and join the two parts its own way.
    return QCoreApplication::translate("ConversionEngine", "%1, %2", "converted, failed")
        .arg(converted,
             QCoreApplication::translate("ConversionEngine", "%n failed", nullptr, failed));
}

QString unusableSizeText(const QString& size) {
    // Translated where the window's box first said it.
    return QCoreApplication::translate("MainPanel", "The icon size \"%1\" cannot be used. %2")
        .arg(size, allowedSizeForms());
}
