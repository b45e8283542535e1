#include "CommandLine.h"
#include "RunDisplay.h"
#include "RunReportText.h"
#include "StoredRunOptions.h"

#include "convert/ConversionEngine.h"
#include "convert/WorkerPool.h"
#include "filelist/AddFolder.h"
#include "fs/FolderWalk.h"
#include "fs/PathHelpers.h"
#include "platform/Dialogs.h"
#include "platform/EndingCleanup.h"
#include "platform/Environment.h"
#include "platform/ErrorTrap.h"
#include "platform/MousePointer.h"
#include "platform/PathBytes.h"
#include "platform/ProgressDisplay.h"
#include "platform/RuntimeError.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QProcess>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The errno of the first write to standard output that failed, 0 while none did.
int standardOutputError = 0;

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
    QCommandLineOption size{
        QStringLiteral("size"),
        QCoreApplication::translate(
            "CommandLine", "Largest icon size: N for at most N x N pixels keeping the picture's "
                           "shape (16, 24, 32, 48, 64, 72 as in the window), or WxH for at most "
                           "W x H; each side 1 to 256. Default: the stored size."),
        QStringLiteral("size")};
    QCommandLineOption output{
        QStringLiteral("output"),
        QCoreApplication::translate("CommandLine",
                                    "Save the icons in this folder. Default: the stored choice "
                                    "of where icons go (the stored folder, or beside)."),
        QStringLiteral("folder")};
    QCommandLineOption beside{
        QStringLiteral("beside"),
        QCoreApplication::translate("CommandLine", "Save each icon in the folder of its picture.")};
    QCommandLineOption createOutput{
        QStringLiteral("create-output"),
        QCoreApplication::translate("CommandLine",
                                    "Create the output folder, with its parents, when it does "
                                    "not exist (otherwise nothing is converted).")};
    QCommandLineOption extension{
        QStringLiteral("ext"),
        QCoreApplication::translate("CommandLine",
                                    "In folders, take files with this extension, given without "
                                    "a dot (default jpg; * for every file)."),
        QStringLiteral("extension"), QStringLiteral("jpg")};
    QCommandLineOption jobs{
        QStringLiteral("jobs"),
        QCoreApplication::translate("CommandLine",
                                    "Convert this many pictures at once. Default: one per core, "
                                    "or one when \"One picture at a time\" is stored."),
        QStringLiteral("n")};
    QCommandLineOption severalSizes{
        QStringLiteral("several-sizes"),
        QCoreApplication::translate("CommandLine", "Put every standard size up to the largest "
                                                   "in each icon. Default: the stored choice.")};
    QCommandLineOption oneSize{
        QStringLiteral("one-size"),
        QCoreApplication::translate("CommandLine", "Put only the largest size in each icon. "
                                                   "Default: the stored choice.")};
    QCommandLineOption square{
        QStringLiteral("square"),
        QCoreApplication::translate("CommandLine", "Make square icons with transparent margins. "
                                                   "Default: the stored choice.")};
    QCommandLineOption keepShape{
        QStringLiteral("keep-shape"),
        QCoreApplication::translate("CommandLine", "Make icons of the picture's own shape. "
                                                   "Default: the stored choice.")};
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
                           "are escaped (\\n, \\t, \\x1b, \\\\). After the last picture, a "
                           "summary goes to standard error.\n"
                           "Exit status: 0 when every picture converted, 1 when some failed or "
                           "none was found, 2 when the command line is not understood."));
        parser.addOptions({convert, size, output, beside, createOutput, extension, jobs,
                           severalSizes, oneSize, square, keepShape, help, version});
        parser.addPositionalArgument(
            QStringLiteral("paths"),
            QCoreApplication::translate("CommandLine", "Pictures, and folders to search for them."),
            QStringLiteral("[PATH...]"));
    }
};

// The value of a pair of flags that say the opposite, when one of them is given; both is a
// usage error.
std::optional<bool> eitherOf(const QCommandLineParser& parser, const QCommandLineOption& on,
                             const QCommandLineOption& off, QString& problem) {
    if (parser.isSet(on) && parser.isSet(off)) {
        problem = QCoreApplication::translate("CommandLine", "--%1 and --%2 cannot go together.")
                      .arg(on.names().constFirst(), off.names().constFirst());
        return std::nullopt;
    }
    if (parser.isSet(on))
        return true;
    if (parser.isSet(off))
        return false;
    return std::nullopt;
}

// The walk builds its file pattern from the extension, so anything a pattern would read as
// more than a plain name ending is refused rather than matched by surprise.
bool isPlainExtension(const QString& extension) {
    if (extension == QLatin1String("*"))
        return true;
    static const QString notInAnExtension = QStringLiteral(".*?[]/\\");
    return !extension.isEmpty() && std::none_of(extension.begin(), extension.end(), [](QChar c) {
        return notInAnExtension.contains(c);
    });
}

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
    void clear() const {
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

SaveRule saveRuleFrom(const CommandLine& line, const Environment& environment) {
    if (line.output || line.beside)
        return SaveRule::fromOptions(line.output.has_value(), line.beside,
                                     line.output.value_or(QString()));
    return storedSaveRule(environment);
}

// A message of the program's own on standard error, under its name.
void tell(const QString& text) {
    writeOut(stderr, (QStringLiteral("brindlewick: ") + text + QLatin1Char('\n')).toUtf8());
}

QString missingFolderText(const QString& folder) {
    return QCoreApplication::translate("CommandLine",
                                       "the output folder \"%1\" does not exist; nothing was "
                                       "converted (--create-output makes it).")
        .arg(displayPath(folder));
}

// The named files as they are, and the pictures of every named folder tree. A long search shows
// its count on the progress line, as the window's bar does.
QStringList picturesFrom(const QStringList& paths, const QString& extension, Dialogs& dialogs,
                         ProgressDisplay& progress) {
    WalkWatch watch;
    int foldersBefore = 0;
    int picturesBefore = 0;
    watch.progress = [&](int foldersRead, int picturesFound) {
        progress.setText(
            searchProgressText(foldersBefore + foldersRead, picturesBefore + picturesFound));
    };
    QStringList pictures;
    for (const QString& path : paths) {
        if (!FolderIsPresent(path)) {
            pictures << path;
            continue;
        }
        int foldersRead = 0;
        picturesBefore = int(pictures.size());
        walkFolderTrees(
            {path}, QStringLiteral("*.") + extension, dialogs,
            [&](const QString&, const QStringList& files) {
                ++foldersRead;
                pictures << files;
            },
            watch);
        foldersBefore += foldersRead;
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
    // The cause alone, where a script's log shows it; the whole usage is one --help away.
    tell(why + QLatin1Char('\n') +
         QCoreApplication::translate("CommandLine", "Try 'brindlewick --help'."));
    return 2;
}

void writeOut(FILE* stream, const QByteArray& bytes) {
    errno = 0;
    const bool written =
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream) == size_t(bytes.size());
    if ((std::fflush(stream) != 0 || !written) && stream == stdout && standardOutputError == 0)
        standardOutputError = errno != 0 ? errno : EIO;
}

int checkedStandardOutput(int status) {
    errno = 0;
    if ((std::fflush(stdout) != 0 || std::ferror(stdout)) && standardOutputError == 0)
        standardOutputError = errno != 0 ? errno : EIO;
    if (standardOutputError == 0)
        return status;
    tell(QCoreApplication::translate("CommandLine", "cannot write to standard output: %1")
             .arg(QString::fromLocal8Bit(std::strerror(standardOutputError))));
    return status == 0 ? 1 : status;
}

QString usageText() {
    QCommandLineParser parser;
    Options().addTo(parser);
    // Qt's usage line names the program by the path it was started with, which may be a build
    // folder or a link; the usage is written out here by the name it is installed under, in
    // its three forms.
    const QString usage = QCoreApplication::translate("CommandLine", "Usage:");
    const QString indent(usage.size() + 1, QLatin1Char(' '));
    const QString help = parser.helpText();
    return usage + QStringLiteral(" brindlewick [PATH...]\n") + indent +
           QStringLiteral("brindlewick --convert [options] PATH...\n") + indent +
           QStringLiteral("brindlewick --help | --version\n\n") +
           help.mid(help.indexOf(QLatin1Char('\n')) + 1);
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
    const auto refuse = [&result](const QString& why) {
        result.mode = CommandLine::Mode::UsageError;
        result.error = why;
        return result;
    };
    if (!parser.parse(arguments))
        return refuse(parser.errorText());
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
    if (parser.isSet(options.size)) {
        const QString typed = parser.value(options.size);
        result.size = parseTypedSize(typed);
        if (!result.size)
            return refuse(
                QCoreApplication::translate("CommandLine", "--size \"%1\" is not a size. ")
                    .arg(typed) +
                allowedSizeForms());
    }
    if (parser.isSet(options.output))
        result.output = parser.value(options.output);
    result.beside = parser.isSet(options.beside);
    result.createOutput = parser.isSet(options.createOutput);
    result.extension = parser.value(options.extension);
    if (!isPlainExtension(result.extension))
        return refuse(QCoreApplication::translate("CommandLine",
                                                  "--ext \"%1\" is not an extension: give one "
                                                  "without a dot or wildcard, such as jpg or "
                                                  "png, or * for every file.")
                          .arg(result.extension));
    if (parser.isSet(options.jobs)) {
        bool ok = false;
        const QString given = parser.value(options.jobs);
        const int jobs = given.toInt(&ok);
        if (!ok || jobs < 1)
            return refuse(QCoreApplication::translate(
                              "CommandLine", "--jobs \"%1\" is not a number of at least 1.")
                              .arg(given));
        result.jobs = jobs;
    }
    QString problem;
    result.severalSizes = eitherOf(parser, options.severalSizes, options.oneSize, problem);
    if (!problem.isEmpty())
        return refuse(problem);
    result.square = eitherOf(parser, options.square, options.keepShape, problem);
    if (!problem.isEmpty())
        return refuse(problem);
    const bool convertOnly = result.size || result.output || result.beside || result.createOutput ||
                             result.jobs || result.severalSizes || result.square ||
                             parser.isSet(options.extension);
    if (!converting && convertOnly)
        problem = QCoreApplication::translate(
            "CommandLine", "--size, --output, --beside, --create-output, --ext, --jobs, "
                           "--several-sizes, --one-size, --square and --keep-shape go with "
                           "--convert.");
    else if (result.output && result.beside)
        problem =
            QCoreApplication::translate("CommandLine", "--output and --beside cannot go together.");
    else if (result.createOutput && result.beside)
        problem = QCoreApplication::translate("CommandLine",
                                              "--create-output and --beside cannot go together.");
    else if (converting && result.paths.isEmpty())
        problem = QCoreApplication::translate("CommandLine",
                                              "--convert needs at least one picture or folder.");
    if (!problem.isEmpty())
        return refuse(problem);
    return result;
}

int runHeadlessConversion(const CommandLine& commandLine) {
    ConsoleDialogs dialogs;
    const Environment environment = Environment::real();
    // Everything that can be refused is refused before a folder is walked or made.
    std::optional<IconSize> size = commandLine.size;
    if (!size) {
        const IconSize stored = storedIconSize();
        size = stored.kind == IconSize::Kind::Typed ? parseTypedSize(stored.text) : stored;
        if (!size)
            return usageError(QCoreApplication::translate(
                                  "CommandLine", "the stored size \"%1\" is not a size; give "
                                                 "--size. ")
                                  .arg(stored.text) +
                              allowedSizeForms());
    }
    const SaveRule rule = saveRuleFrom(commandLine, environment);
    if (rule.mode == SaveRule::Mode::None)
        return usageError(QCoreApplication::translate(
            "CommandLine", "no destination is chosen for the icons (the stored choice is "
                           "neither a folder nor beside the pictures): give --output FOLDER or "
                           "--beside."));
    const bool toFolder = rule.mode == SaveRule::Mode::OutputFolder;
    if (toFolder && rule.folder.isEmpty())
        return usageError(QCoreApplication::translate(
            "CommandLine", "no folder for the icons is stored and there is no desktop folder: "
                           "give --output FOLDER or --beside."));
    if (toFolder && !commandLine.createOutput && !FolderIsPresent(rule.folder)) {
        tell(missingFolderText(rule.folder));
        return 1;
    }

    // A choice given on the command line wins over the stored one, either way.
    RunOptions options = storedRunOptions(environment);
    options.size = *size;
    options.shape.severalSizes = commandLine.severalSizes.value_or(options.shape.severalSizes);
    options.shape.square = commandLine.square.value_or(options.shape.square);
    if (commandLine.jobs)
        options.converters = *commandLine.jobs;
    // The workers start now, side by side, and are ready by the time the folders are walked.
    WorkerPool workers(environment.converterWorker, options.converters);
    workers.startIdleWorkers();

    ConsoleProgress searching;
    const QStringList pictures =
        picturesFrom(commandLine.paths, commandLine.extension, dialogs, searching);
    searching.clear();
    if (pictures.isEmpty()) {
        tell(QCoreApplication::translate("CommandLine", "no pictures found."));
        return 1;
    }
    if (toFolder && commandLine.createOutput) {
        const QString why = makeFolderWithParents(rule.folder);
        if (!why.isEmpty()) {
            tell(QCoreApplication::translate("CommandLine",
                                             "cannot create the output folder \"%1\": %2.")
                     .arg(displayPath(rule.folder), why));
            return 1;
        }
    }

    // Ended by a signal, the program takes its workers and its temporary icons with it.
    endingCleanup::cleanUpOnSignals();
    ListRunInput input(pictures, rule);
    ConsoleProgress progress;
    NoPointer pointer;
    ErrorTrap trap(dialogs, QStringLiteral("in brindlewick --convert "));
    ConversionEngine engine(input, workers, options);
    new RunDisplay(engine, trap, progress, pointer);
    QObject::connect(&engine, &ConversionEngine::pictureFinished, [&](const PictureResult& r) {
        progress.clear();
        writeOut(stdout, line(r));
    });
    RunReport report;
    QObject::connect(&engine, &ConversionEngine::finished, [&](const RunReport& ended) {
        report = ended;
        QCoreApplication::quit();
    });
    engine.start();
    QCoreApplication::exec();
    progress.clear();
    // The folder may have gone between the test above and the run.
    if (report.end == RunReport::End::FolderMissing) {
        tell(missingFolderText(rule.folder));
        return 1;
    }
    if (!report.converterProblem.isEmpty())
        tell(report.converterProblem);
    writeOut(stderr, (countsText(report) + QLatin1Char('\n')).toUtf8());
    return report.allConverted() ? 0 : 1;
}
