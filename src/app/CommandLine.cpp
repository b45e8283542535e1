#include "CommandLine.h"
#include "StoredRunOptions.h"

#include "convert/ConversionEngine.h"
#include "convert/PathHelpers.h"
#include "convert/WorkerPool.h"
#include "fs/FolderWalk.h"
#include "platform/Dialogs.h"
#include "platform/Environment.h"
#include "platform/ErrorTrap.h"
#include "platform/MousePointer.h"
#include "platform/PathBytes.h"
#include "platform/ProgressDisplay.h"
#include "platform/RuntimeError.h"
#include "settings/Settings.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QProcess>

#include <algorithm>
#include <cstdio>

#include <unistd.h>

namespace {

// A name may hold any byte but '/' and NUL: a newline in one would split its line in two, and
// an escape sequence would reach the terminal. Control bytes and the backslash are written
// escaped, so that each line stays one line a script can read back; every other byte, UTF-8 or
// not, is written as it is.
QByteArray escaped(const QByteArray& bytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    QByteArray out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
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

struct Options {
    QCommandLineOption convert{
        QStringLiteral("convert"),
        QCoreApplication::translate("CommandLine",
                                    "Convert the pictures without opening the window.")};
    QCommandLineOption size{QStringLiteral("size"),
                            QCoreApplication::translate(
                                "CommandLine", "Largest icon size: 16, 24, 32, 48, 64, 72, or any "
                                               "size ImageMagick understands (40, 64x48)."),
                            QStringLiteral("size")};
    QCommandLineOption output{
        QStringLiteral("output"),
        QCoreApplication::translate("CommandLine", "Save the icons in this folder."),
        QStringLiteral("folder")};
    QCommandLineOption beside{
        QStringLiteral("beside"),
        QCoreApplication::translate("CommandLine", "Save each icon in the folder of its picture.")};
    QCommandLineOption extension{
        QStringLiteral("ext"),
        QCoreApplication::translate("CommandLine", "In folders, take files with this extension "
                                                   "(default jpg; * for every file)."),
        QStringLiteral("extension"), QStringLiteral("jpg")};
    QCommandLineOption jobs{QStringLiteral("jobs"),
                            QCoreApplication::translate(
                                "CommandLine", "Run this many converters at once (default: one per "
                                               "core)."),
                            QStringLiteral("n")};
    QCommandLineOption severalSizes{
        QStringLiteral("several-sizes"),
        QCoreApplication::translate("CommandLine", "Put every standard size up to the largest "
                                                   "in each icon.")};
    QCommandLineOption square{
        QStringLiteral("square"),
        QCoreApplication::translate("CommandLine", "Make square icons with transparent margins.")};
    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")},
                            QCoreApplication::translate("CommandLine", "Show this help and exit.")};
    QCommandLineOption version{
        {QStringLiteral("v"), QStringLiteral("version")},
        QCoreApplication::translate("CommandLine", "Show the version and exit.")};

    void addTo(QCommandLineParser& parser) const {
        parser.setApplicationDescription(QCoreApplication::translate(
            "CommandLine", "Turns pictures into icon (.ico) files, many at a time.\n\n"
                           "Without --convert the window opens with the named pictures and "
                           "folders in its list.\nWith --convert the pictures are converted "
                           "here, and the choices not given on the command line are the ones "
                           "the window last stored; nothing is stored.\n"
                           "In the lines it writes, control characters and backslashes in names "
                           "are escaped (\\n, \\t, \\x1b, \\\\)."));
        parser.addOptions(
            {convert, size, output, beside, extension, jobs, severalSizes, square, help, version});
        parser.addPositionalArgument(
            QStringLiteral("paths"),
            QCoreApplication::translate("CommandLine", "Pictures, and folders to search for them."),
            QStringLiteral("[PATH...]"));
    }
};

// Messages and error boxes go to standard error; questions answer no.
class ConsoleDialogs : public Dialogs {
public:
    Answer messageBox(const QString& text, const QString&, Buttons, Icon) override {
        writeOut(stderr,
                 QString(text).replace(QLatin1Char('\r'), QLatin1Char('\n')).toUtf8() + '\n');
        return Answer::No;
    }
    QString inputBox(const QString&, const QString&, const QString&) override { return {}; }
    QString openFileNames(const QString&, const QString&, int) override { return {}; }
    QString browseForFolder(QWidget*, const QString&, const QString&) override { return {}; }
    void openFolder(const QString&) override {}
};

// A progress line on standard error, rewritten in place, only when that is a terminal.
class ConsoleProgress : public ProgressDisplay {
public:
    ConsoleProgress() : m_shown(::isatty(STDERR_FILENO) == 1) {}
    void setValue(double value) override {
        m_value = value;
        show();
    }
    double realValue() const override { return m_value; }
    void setText(const QString& text) override {
        m_text = text;
        show();
    }
    QString text() const override { return m_text; }
    void clear() {
        if (m_shown)
            writeOut(stderr, "\r\033[K");
    }

private:
    void show() {
        if (!m_shown)
            return;
        const int percent = int(std::clamp(m_value, 0.0, 100.0));
        writeOut(stderr, "\r\033[K" + QStringLiteral("%1% ").arg(percent, 3).toUtf8() +
                             escaped(pathToBytes(m_text)));
    }
    bool m_shown;
    double m_value = 0;
    QString m_text;
};

class NoPointer : public MousePointerOwner {
public:
    int mousePointer() const override { return m_code; }
    void setMousePointer(int code) override { m_code = code; }

private:
    int m_code = PointerCode::Default;
};

IconSize sizeFrom(const CommandLine& line) {
    if (line.size) {
        for (int pixels : kPresetSizes)
            if (*line.size == QString::number(pixels))
                return IconSize::preset(pixels);
        return IconSize::typed(*line.size);
    }
    return iconSizeForOption(Settings::readOr(Settings::iconSize, 2), Settings::userSize());
}

SaveRule saveRuleFrom(const CommandLine& line) {
    SaveRule rule;
    if (line.output) {
        rule.mode = SaveRule::Mode::OutputFolder;
        rule.folder = *line.output;
    } else if (line.beside) {
        rule.mode = SaveRule::Mode::BesideSource;
    } else {
        rule.folder = Settings::outputFolder(QString());
        if (Settings::readOr(Settings::saveToFolder, true))
            rule.mode = SaveRule::Mode::OutputFolder;
        else if (Settings::readOr(Settings::saveBesideSource, false))
            rule.mode = SaveRule::Mode::BesideSource;
    }
    return rule;
}

// The named files as they are, and the pictures of every named folder tree.
QStringList picturesFrom(const QStringList& paths, const QString& extension, Dialogs& dialogs) {
    QStringList pictures;
    for (const QString& path : paths) {
        if (!FolderIsPresent(path)) {
            pictures << path;
            continue;
        }
        pictures << picturesInTree({path}, QStringLiteral("*.") + extension, dialogs);
    }
    return pictures;
}

QByteArray line(const PictureResult& result) {
    const QByteArray source = escaped(pathToBytes(result.source));
    const QByteArray icon = escaped(pathToBytes(result.icon));
    if (result.converted && !result.warning.isEmpty())
        return "converted with a warning " + source + " -> " + icon + ": " +
               escaped(pathToBytes(result.warning)) + '\n';
    if (result.converted)
        return "converted " + source + " -> " + icon + '\n';
    return "failed " + source + ": " + escaped(pathToBytes(result.reason)) + '\n';
}

} // namespace

int usageError(const QString& why) {
    writeOut(stderr, ("brindlewick: " + why + "\n\n" + usageText()).toUtf8());
    return 2;
}

void writeOut(FILE* stream, const QByteArray& bytes) {
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

QString usageText() {
    QCommandLineParser parser;
    Options().addTo(parser);
    return parser.helpText();
}

QString versionText() {
    QString text = QStringLiteral("brindlewick %1\n").arg(QStringLiteral(BRINDLEWICK_VERSION));
    // The ImageMagick library the conversions use, as its worker reports it.
    QProcess worker;
    worker.start(Environment::real().converterWorker, {QStringLiteral("--version")});
    const QString library = worker.waitForFinished(5000)
                                ? QString::fromUtf8(worker.readAllStandardOutput()).trimmed()
                                : QString();
    text += library.isEmpty()
                ? QCoreApplication::translate("CommandLine", "ImageMagick: not found\n")
                : library + QLatin1Char('\n');
    return text;
}

QString noDisplayText() {
    return QCoreApplication::translate("CommandLine",
                                       "there is no display to open the window on. Use --convert "
                                       "to convert without one (see --help).");
}

CommandLine parseCommandLine(int argc, char* argv[]) {
    // Qt's own decoding of the arguments is lossy for names that are not UTF-8.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << pathFromBytes(QByteArray(argv[i]));
    QCommandLineParser parser;
    Options options;
    options.addTo(parser);
    CommandLine result;
    if (!parser.parse(arguments)) {
        result.mode = CommandLine::Mode::UsageError;
        result.error = parser.errorText();
        return result;
    }
    result.paths = parser.positionalArguments();
    if (parser.isSet(options.help)) {
        result.mode = CommandLine::Mode::Help;
        return result;
    }
    if (parser.isSet(options.version)) {
        result.mode = CommandLine::Mode::Version;
        return result;
    }
    const bool converting = parser.isSet(options.convert);
    result.mode = converting ? CommandLine::Mode::Convert : CommandLine::Mode::Window;
    if (parser.isSet(options.size))
        result.size = parser.value(options.size);
    if (parser.isSet(options.output))
        result.output = parser.value(options.output);
    result.beside = parser.isSet(options.beside);
    result.extension = parser.value(options.extension);
    result.severalSizes = parser.isSet(options.severalSizes);
    result.square = parser.isSet(options.square);
    if (parser.isSet(options.jobs)) {
        bool ok = false;
        const int jobs = parser.value(options.jobs).toInt(&ok);
        if (!ok || jobs < 1) {
            result.mode = CommandLine::Mode::UsageError;
            result.error =
                QCoreApplication::translate("CommandLine", "--jobs takes a number of at least 1.");
            return result;
        }
        result.jobs = jobs;
    }
    const bool convertOnly = result.size || result.output || result.beside || result.jobs ||
                             result.severalSizes || result.square ||
                             parser.isSet(options.extension);
    QString problem;
    if (!converting && convertOnly)
        problem = QCoreApplication::translate(
            "CommandLine", "--size, --output, --beside, --ext, --jobs, --several-sizes "
                           "and --square go with --convert.");
    else if (result.output && result.beside)
        problem =
            QCoreApplication::translate("CommandLine", "--output and --beside cannot go together.");
    else if (converting && result.paths.isEmpty())
        problem = QCoreApplication::translate("CommandLine",
                                              "--convert needs at least one picture or folder.");
    else if (result.extension.isEmpty())
        problem = QCoreApplication::translate("CommandLine", "--ext needs an extension.");
    if (!problem.isEmpty()) {
        result.mode = CommandLine::Mode::UsageError;
        result.error = problem;
    }
    return result;
}

int runHeadlessConversion(const CommandLine& commandLine) {
    ConsoleDialogs dialogs;
    const SaveRule rule = saveRuleFrom(commandLine);
    if (rule.mode == SaveRule::Mode::OutputFolder && rule.folder.isEmpty())
        return usageError(QCoreApplication::translate(
            "CommandLine", "no folder for the icons is stored yet: give --output "
                           "FOLDER or --beside."));
    if (rule.mode == SaveRule::Mode::OutputFolder && !FolderIsPresent(rule.folder))
        return usageError(
            QCoreApplication::translate("CommandLine", "the folder \"%1\" does not exist.")
                .arg(displayPath(rule.folder)));

    const QStringList pictures = picturesFrom(commandLine.paths, commandLine.extension, dialogs);
    if (pictures.isEmpty()) {
        writeOut(stderr, "brindlewick: no pictures found.\n");
        return 1;
    }

    // A flag given on the command line wins over the stored choice.
    RunOptions options = storedRunOptions(Environment::real());
    options.size = sizeFrom(commandLine);
    options.shape.severalSizes = options.shape.severalSizes || commandLine.severalSizes;
    options.shape.square = options.shape.square || commandLine.square;
    if (commandLine.jobs)
        options.converters = *commandLine.jobs;

    ListRunInput input(pictures, rule);
    ConsoleProgress progress;
    NoPointer pointer;
    ErrorTrap trap(dialogs, QStringLiteral("in brindlewick --convert "));
    WorkerPool workers(Environment::real().converterWorker, options.converters);
    ConversionEngine engine(trap, input, progress, pointer, workers, options);
    QObject::connect(&engine, &ConversionEngine::pictureFinished, [&](const PictureResult& r) {
        progress.clear();
        writeOut(stdout, line(r));
    });
    const RunReport report = engine.execute();
    progress.clear();
    if (!report.converterProblem.isEmpty())
        writeOut(stderr, ("brindlewick: " + report.converterProblem + '\n').toUtf8());
    return report.allConverted() ? 0 : 1;
}
