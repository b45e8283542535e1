/*
 * Turns argv into a CommandLine and writes the usage and error texts that go with it. Arguments
 * are decoded with pathFromBytes and checked by a QCommandLineParser that OptionTable fills, the
 * same way for parsing and for usageText, so help and parsing list the same options.
 * parseCommandLine returns early for help or version, then sets the mode, has each conversion
 * choice read itself into the result in table order, and last asks clashIn whether the choices go
 * together. A refusal comes back as mode UsageError with the reason in error; usageError prints
 * such a reason with a pointer to --help and yields 2.
 */
#include "CommandLine.h"
#include "CommandLineOptions.h"
#include "ConsoleOutput.h"

#include "platform/PathBytes.h"

#include <QCoreApplication>

#include <algorithm>
#include <vector>

namespace {

// Every option, in the order the help lists them: what --convert is and the choices it takes,
// then help and version.
struct OptionTable {
    // The one option read directly by parseCommandLine to choose the mode rather than through
    // conversionChoices.
    QCommandLineOption convert{
        QStringLiteral("convert"),
        QCoreApplication::translate("CommandLine",
                                    "Convert the pictures without opening the window.")};
    // Each choice is built with its Qt option and a pointer to the CommandLine member it stands
    // for; the third string is the value's name shown in the help.
    SizeOption size{
        {QStringLiteral("size"),
         QCoreApplication::translate(
             "CommandLine", "Largest icon size: N for at most N x N pixels keeping the picture's "
                            "shape (16, 24, 32, 48, 64, 72 as in the window), or WxH for at most "
                            "W x H; each side 1 to 256. Default: the stored size."),
         QStringLiteral("size")},
        &CommandLine::size};
    FolderOption output{
        {QStringLiteral("output"),
         QCoreApplication::translate("CommandLine",
                                     "Save the icons in this folder. Default: the stored choice "
                                     "of where icons go (the stored folder, or beside)."),
         QStringLiteral("folder")},
        &CommandLine::output};
    FlagOption beside{{QStringLiteral("beside"),
                       QCoreApplication::translate("CommandLine",
                                                   "Save each icon in the folder of its picture.")},
                      &CommandLine::beside};
    FlagOption createOutput{
        {QStringLiteral("create-output"),
         QCoreApplication::translate("CommandLine",
                                     "Create the output folder, with its parents, when it does "
                                     "not exist (otherwise nothing is converted).")},
        &CommandLine::createOutput};
    // The fourth string is Qt's default value, so the parser reports "jpg" for --ext when it is
    // not typed.
    ExtensionOption extension{
        {QStringLiteral("ext"),
         QCoreApplication::translate("CommandLine",
                                     "In folders, take files with this extension, given without "
                                     "a dot, or with any of several separated by commas "
                                     "(default jpg; jpg,png for both; * for every file)."),
         QStringLiteral("extension"), QStringLiteral("jpg")},
        &CommandLine::extensions};
    CountOption jobs{{QStringLiteral("jobs"),
                      QCoreApplication::translate(
                          "CommandLine", "Convert this many pictures at once, at most twice the "
                                         "cores and 16. Default: one per core, or one when \"One "
                                         "picture at a time\" is stored."),
                      QStringLiteral("n")},
                     &CommandLine::jobs};
    // Two opposite forms standing for one member: --several-sizes against --one-size.
    EitherOption severalSizes{
        {QStringLiteral("several-sizes"),
         QCoreApplication::translate("CommandLine", "Put every standard size up to the largest "
                                                    "in each icon. Default: the stored choice.")},
        {QStringLiteral("one-size"),
         QCoreApplication::translate("CommandLine", "Put only the largest size in each icon. "
                                                    "Default: the stored choice.")},
        &CommandLine::severalSizes};
    EitherOption square{
        {QStringLiteral("square"),
         QCoreApplication::translate("CommandLine", "Make square icons with transparent margins. "
                                                    "Default: the stored choice.")},
        {QStringLiteral("keep-shape"),
         QCoreApplication::translate("CommandLine", "Make icons of the picture's own shape. "
                                                    "Default: the stored choice.")},
        &CommandLine::square};
    FlagOption notify{
        {QStringLiteral("notify"),
         QCoreApplication::translate(
             "CommandLine", "Tell the desktop how the run goes in a notification: its progress "
                            "after a second, then the counts, with \"Open Folder\" where the "
                            "desktop offers it (answered for up to 20 seconds after the run).")},
        &CommandLine::notify};
    // Plain options, not Qt's addHelpOption, so parseCommandLine handles them itself before any
    // choice is read.
    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")},
                            QCoreApplication::translate("CommandLine", "Show this help and exit.")};
    QCommandLineOption version{
        {QStringLiteral("v"), QStringLiteral("version")},
        QCoreApplication::translate("CommandLine", "Show the version and exit.")};

    // The options that go with --convert only, in the order they are read.
    std::vector<const ParameterOption*> conversionChoices() const {
        // This order sets the order of the options in the help, which choice's problem is reported
        // first, and the list onlyWithConvert writes; the pointers point into this table and are
        // valid only while it lives.
        return {&size, &output,       &beside, &createOutput, &extension,
                &jobs, &severalSizes, &square, &notify};
    }

    // Why choices that each read well cannot go together; "" when they can.
    QString clashIn(const CommandLine& line, bool choicesGiven) const {
        // Checks run in order and the first that fails is the answer: without --convert any given
        // choice is refused before --output with --beside is looked at.
        const bool converting = line.mode == CommandLine::Mode::Convert;
        if (!converting && choicesGiven)
            return onlyWithConvert();
        if (line.output && line.beside)
            return togetherRefused(output.typedName(), beside.typedName());
        if (line.createOutput && line.beside)
            return togetherRefused(createOutput.typedName(), beside.typedName());
        // Only converting needs paths; the window may open with an empty list.
        if (converting && line.paths.isEmpty())
            return QCoreApplication::translate("CommandLine",
                                               "%1 needs at least one picture or folder.")
                .arg(asTyped(convert));
        return {};
    }

    // "--size, --output, ... and --keep-shape go with --convert": every form of every choice.
    QString onlyWithConvert() const {
        QStringList forms;
        for (const ParameterOption* choice : conversionChoices())
            forms << choice->typedForms();
        // The last form is taken out so it goes after "and".
        const QString last = forms.takeLast();
        return QCoreApplication::translate("CommandLine", "%1 and %2 go with %3.")
            .arg(forms.join(QStringLiteral(", ")), last, asTyped(convert));
    }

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
        // --convert first, then each choice's forms, then help and version, which is the order the
        // help lists them in.
        QList<QCommandLineOption> all{convert};
        for (const ParameterOption* choice : conversionChoices())
            all << choice->forms();
        all << help << version;
        parser.addOptions(all);
        parser.addPositionalArgument(
            QStringLiteral("paths"),
            QCoreApplication::translate("CommandLine", "Pictures, and folders to search for them."),
            QStringLiteral("[PATH...]"));
    }
};

} // namespace

// Returns 2, the exit status the help names for a command line not understood.
int usageError(const QString& why) {
    // The cause alone, where a script's log shows it; the whole usage is one --help away.
    tellOnStandardError(why + QLatin1Char('\n') +
                        QCoreApplication::translate("CommandLine", "Try 'brindlewick --help'."));
    return 2;
}

QString usageText() {
    QCommandLineParser parser;
    OptionTable().addTo(parser);
    // Qt's usage line names the program by the path it was started with, which may be a build
    // folder or a link; the usage is written out here by the name it is installed under, in
    // its three forms.
    const QString usage = QCoreApplication::translate("CommandLine", "Usage:");
    // One space more than the translated "Usage:", so the second and third forms line up under the
    // program's name: seven for the English word.
    const QString indent(usage.size() + 1, QLatin1Char(' '));
    const QString help = parser.helpText();
    // Qt's text is kept after its first line, its own usage line; with no newline indexOf gives -1
    // and mid(0) keeps it all.
    return usage + QStringLiteral(" brindlewick [PATH...]\n") + indent +
           QStringLiteral("brindlewick --convert [options] PATH...\n") + indent +
           QStringLiteral("brindlewick --help | --version\n\n") +
           help.mid(help.indexOf(QLatin1Char('\n')) + 1);
}

QString noDisplayText() {
    return QCoreApplication::translate("CommandLine",
                                       "there is no display to open the window on. Use --convert "
                                       "to convert without one (see --help).");
}

CommandLine parseCommandLine(int argc, char* argv[]) {
    // Qt's own decoding of the arguments is lossy for names that are not UTF-8.
    QStringList arguments;
    // argv[0] goes in too, as QCommandLineParser::parse takes the first entry as the program's
    // name.
    for (int i = 0; i < argc; ++i)
        arguments << pathFromBytes(QByteArray(argv[i]));
    QCommandLineParser parser;
    const OptionTable options;
    options.addTo(parser);
    CommandLine result;
    // Every refusal sets UsageError with its reason and returns the result as filled so far.
    const auto refuse = [&result](const QString& why) {
        result.mode = CommandLine::Mode::UsageError;
        result.error = why;
        return result;
    };
    // Parsing fails on an unknown option or a missing value, and Qt's message becomes the reason.
    if (!parser.parse(arguments))
        return refuse(parser.errorText());
    // Taken before help and version, so the paths stay in the result in every mode.
    result.paths = parser.positionalArguments();
    // Help wins when both are given; either returns before any choice is read, so a bad choice
    // value beside --help is never reported.
    if (parser.isSet(options.help)) {
        result.mode = CommandLine::Mode::Help;
        return result;
    }
    if (parser.isSet(options.version)) {
        result.mode = CommandLine::Mode::Version;
        return result;
    }
    // Without --convert the mode is Window; the choices are still read, so that clashIn can refuse
    // them.
    result.mode =
        parser.isSet(options.convert) ? CommandLine::Mode::Convert : CommandLine::Mode::Window;
    const std::vector<const ParameterOption*> choices = options.conversionChoices();
    // The first choice that cannot read its value ends parsing with its message; the choices after
    // it are not read.
    for (const ParameterOption* choice : choices) {
        const QString problem = choice->readInto(parser, result);
        if (!problem.isEmpty())
            return refuse(problem);
    }
    // Whether any choice was typed at all, checked only once every choice has read well.
    const bool choicesGiven =
        std::any_of(choices.begin(), choices.end(),
                    [&parser](const ParameterOption* choice) { return choice->isGiven(parser); });
    const QString clash = options.clashIn(result, choicesGiven);
    if (!clash.isEmpty())
        return refuse(clash);
    return result;
}
