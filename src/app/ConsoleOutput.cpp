/*
 * Writes to the standard streams for runs without a window. writeOut flushes every chunk and keeps
 * the first standard-output failure in a file-level errno. checkedStandardOutput turns that
 * failure into the exit status at the end. Paths and messages pass through escapedForOneLine
 * first, so each result stays one line.
 */
#include "ConsoleOutput.h"

#include "convert/ConversionEngine.h"
#include "platform/PathBytes.h"

#include <QCoreApplication>

#include <cerrno>
#include <cstring>

namespace {
// The errno of the first write to standard output that failed, 0 while none did.
int standardOutputError = 0;
} // namespace

void writeOut(FILE* stream, const QByteArray& bytes) {
    // Once a line is lost (a reader that went away, a full disk), the rest would be too.
    if (stream == stdout && standardOutputError != 0)
        return;
    // errno is cleared first, so a failure that sets no errno is recorded as EIO rather than as a
    // stale value.
    errno = 0;
    const bool written =
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream) == size_t(bytes.size());
    // Flushing each chunk makes a failure show at the write that caused it. Failures on standard
    // error are never recorded.
    if ((std::fflush(stream) != 0 || !written) && stream == stdout && standardOutputError == 0)
        standardOutputError = errno != 0 ? errno : EIO;
}

int checkedStandardOutput(int status) {
    errno = 0;
    // ferror also reports an error left by any earlier write on stdout, not only by the writes
    // made here.
    if ((std::fflush(stdout) != 0 || std::ferror(stdout)) && standardOutputError == 0)
        standardOutputError = errno != 0 ? errno : EIO;
    if (standardOutputError == 0)
        return status;
    tellOnStandardError(
        QCoreApplication::translate("CommandLine", "cannot write to standard output: %1")
            .arg(QString::fromLocal8Bit(std::strerror(standardOutputError))));
    // A nonzero status is kept as it is: a usage error's 2 stays 2.
    return status == 0 ? 1 : status;
}

void tellOnStandardError(const QString& text) {
    writeOut(stderr, (QStringLiteral("brindlewick: ") + text + QLatin1Char('\n')).toUtf8());
}

QByteArray escapedForOneLine(const QByteArray& bytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    QByteArray out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        // A newline in a name becomes the two bytes '\' and 'n'. Byte 0x1b becomes \x1b, high
        // nibble first. Bytes from 0x80 up pass unchanged, so UTF-8 survives.
        if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\\')
            out += "\\\\";
        else if (byte < 0x20 || byte == 0x7f)
            out += QByteArray("\\x") + kHex[byte >> 4] + kHex[byte & 0xf];
        else
            out += c;
    }
    return out;
}

QByteArray pictureResultLine(const PictureResult& result) {
    const QByteArray source = escapedForOneLine(pathToBytes(result.source));
    const QByteArray icon = escapedForOneLine(pathToBytes(result.icon));
    // A warning is reported only with a conversion; a failure reports its reason instead.
    if (result.converted && !result.warning.isEmpty())
        return "converted with a warning " + source + " -> " + icon + ": " +
               escapedForOneLine(pathToBytes(result.warning)) + '\n';
    if (result.converted)
        return "converted " + source + " -> " + icon + '\n';
    return "failed " + source + ": " + escapedForOneLine(pathToBytes(result.reason)) + '\n';
}
