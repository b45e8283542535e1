/*
 * Tests the program's shell completions against a scratch folder of files and against the
 * program's own --help. For bash, complete() runs kCompleteScript, which sources bash-completion
 * and the completion file, sets COMP_WORDS for a partial command line and prints the candidates;
 * the sorted output is compared with each data row. For zsh and fish, each long option that --help
 * lists is searched for in the file's text, and each shell that is present parses its file with
 * -n. initTestCase must run first: it reads the completion folder from BRINDLEWICK_COMPLETIONS and
 * fills the scratch folder.
 */
#include "ProgramProcess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// The script sources this file, so the bash tests skip when it is absent rather than fail.
const QString kBashCompletion = QStringLiteral("/usr/share/bash-completion/bash_completion");

// Loads bash-completion and the program's completion as an interactive bash would, puts the
// words of a partial command line where bash puts them ($1 is the completion file, the rest are
// the words, the last one being completed), calls the completion function and prints what it
// offers, one candidate a line.
const QString kCompleteScript = QStringLiteral(R"(
source /usr/share/bash-completion/bash_completion || exit 3
source "$1" || exit 3
shift
COMP_WORDS=("$@")
COMP_CWORD=$(($# - 1))
# The line as typed: words joined by blanks, but bash's '=' word glued to its neighbours.
COMP_LINE=$1
for ((i = 1; i < $#; i++)); do
  if [[ ${COMP_WORDS[i]} == = || ${COMP_WORDS[i - 1]} == = ]]; then
    COMP_LINE+=${COMP_WORDS[i]}
  else
    COMP_LINE+=" ${COMP_WORDS[i]}"
  fi
done
COMP_POINT=${#COMP_LINE}
COMPREPLY=()
_brindlewick brindlewick "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
printf '%s\n' "${COMPREPLY[@]}"
)");

// Sorting both sides lets QCOMPARE ignore the order in which bash or --help produce entries.
QStringList sorted(QStringList list) {
    list.sort();
    return list;
}

// The long options that the program's own --help lists.
QStringList optionsOfHelp() {
    QProcess help;
    // If the program does not finish within 60 s or exits non-zero, the list is empty; callers
    // catch that by requiring --convert in it.
    help.start(programPath(), {QStringLiteral("--help")});
    if (!help.waitForFinished(60000) || help.exitCode() != 0)
        return {};
    QStringList options;
    // Takes the long option from an indented line: "  -s, --size SIZE" gives "--size", and "
    // --convert" gives "--convert". Only lowercase letters and dashes are captured.
    static const QRegularExpression option(QStringLiteral("^\\s+(?:-\\w, )?(--[a-z-]+)"));
    for (const QString& line : QString::fromUtf8(help.readAllStandardOutput()).split('\n')) {
        const QRegularExpressionMatch match = option.match(line);
        if (match.hasMatch())
            options << match.captured(1);
    }
    return sorted(options);
}
} // namespace

// The shell completions as installed under share/: bash's is run on partial command lines in a
// folder of pictures and other files; all three know every option the program has.
class TestCompletion : public QObject {
    Q_OBJECT

    QTemporaryDir m_folder;
    // Empty when the variable is unset, so completionFile gives "/name" and the check in
    // initTestCase fails.
    QString m_completions;

    QString completionFile(const QString& name) const {
        return m_completions + QLatin1Char('/') + name;
    }

    // In bash -c, "complete" becomes $0, the completion file $1 and the words $2 onward. Running
    // in m_folder lets filename completion see the files made there.
    QStringList complete(const QStringList& words) const {
        QProcess bash;
        bash.setWorkingDirectory(m_folder.path());
        bash.start(QStringLiteral("bash"),
                   QStringList{QStringLiteral("-c"), kCompleteScript, QStringLiteral("complete"),
                               completionFile("brindlewick.bash")}
                       << words);
        // A single marker candidate makes the failure show in QCOMPARE. An empty list would
        // instead pass rows that expect nothing.
        if (!bash.waitForFinished(60000) || bash.exitCode() != 0) {
            qWarning() << "bash failed:" << bash.readAllStandardError();
            return {QStringLiteral("<bash failed>")};
        }
        // With an empty COMPREPLY, printf still prints one empty line. SkipEmptyParts drops it,
        // along with the empty part after the last newline, so no candidates gives an empty list.
        return sorted(
            QString::fromUtf8(bash.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts));
    }

private slots:
    void initTestCase() {
        m_completions = qEnvironmentVariable("BRINDLEWICK_COMPLETIONS");
        QVERIFY2(QFileInfo(completionFile("brindlewick.bash")).isFile(), qPrintable(m_completions));
        QVERIFY(m_folder.isValid());
        const QDir folder(m_folder.path());
        // mkpath on the parent creates Photos for the nested names; for top-level names the parent
        // is the folder itself. The files stay empty because completion goes by name only.
        // "-dash.jpg" checks that a leading dash is read as an option until "--".
        for (const char* name : {"holiday.jpg", "Beach.JPG", "scan.png", "notes.txt", "-dash.jpg",
                                 "Photos/sea.jpeg", "Photos/list.txt"}) {
            QVERIFY(folder.mkpath(QFileInfo(folder.filePath(name)).path()));
            QFile file(folder.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        // "My Pics" holds a space, and it and Photos are the only folders at the top, which are
        // the only candidates --output should offer.
        QVERIFY(folder.mkpath(QStringLiteral("My Pics")));
        QVERIFY(folder.mkpath(QStringLiteral("Photos/deep")));
    }

    void bashOffersTheCandidates_data() {
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<QStringList>("expected");
        const QStringList folders{"My Pics", "Photos"};
        // Beach.JPG checks an upper-case extension; notes.txt is absent because a non-picture is
        // not offered without --ext.
        const QStringList pictures{"-dash.jpg", "Beach.JPG", "holiday.jpg", "scan.png"};
        QTest::newRow("options by their start")
            << QStringList{"brindlewick", "--s"}
            << QStringList{"--several-sizes", "--size", "--square"};
        QTest::newRow("the window's sizes") << QStringList{"brindlewick", "--convert", "--size", ""}
                                            << QStringList{"16", "24", "32", "48", "64", "72"};
        // bash splits --size=3 at the '=' into three words.
        QTest::newRow("a size after =")
            << QStringList{"brindlewick", "--size", "=", "3"} << QStringList{"32"};
        QTest::newRow("output takes folders only")
            << QStringList{"brindlewick", "--convert", "--output", ""} << folders;
        QTest::newRow("output inside a folder")
            << QStringList{"brindlewick", "--output", "Photos/"} << QStringList{"Photos/deep"};
        QTest::newRow("extensions")
            << QStringList{"brindlewick", "--ext", "j"} << QStringList{"jpeg", "jpg"};
        QTest::newRow("pictures in any letter case, and folders")
            << QStringList{"brindlewick", ""} << sorted(pictures + folders);
        QTest::newRow("pictures by their start")
            << QStringList{"brindlewick", "--convert", "--size", "48", "h"}
            << QStringList{"holiday.jpg"};
        QTest::newRow("pictures inside a folder") << QStringList{"brindlewick", "Photos/"}
                                                  << QStringList{"Photos/deep", "Photos/sea.jpeg"};
        QTest::newRow("the extension given with --ext")
            << QStringList{"brindlewick", "--convert", "--ext", "txt", ""}
            << sorted(folders + QStringList{"notes.txt"});
        QTest::newRow("the extensions given with --ext")
            << QStringList{"brindlewick", "--convert", "--ext", "txt,png", ""}
            << sorted(folders + QStringList{"notes.txt", "scan.png"});
        // The word keeps its quotes as typed, so the completion sees '*' itself rather than a list
        // the shell has expanded.
        QTest::newRow("every file with --ext '*'")
            << QStringList{"brindlewick", "--ext", "'*'", ""}
            << sorted(pictures + folders + QStringList{"notes.txt"});
        QTest::newRow("after --, a dash starts a path")
            << QStringList{"brindlewick", "--convert", "--", "-"} << QStringList{"-dash.jpg"};
        // Passes only when bash succeeds and offers no candidate at all.
        QTest::newRow("nothing after --help")
            << QStringList{"brindlewick", "--help", ""} << QStringList{};
    }
    void bashOffersTheCandidates() {
        QFETCH(QStringList, words);
        QFETCH(QStringList, expected);
        if (!QFileInfo::exists(kBashCompletion))
            QSKIP("bash-completion is not installed (scripts/setup installs it)");
        QCOMPARE(complete(words), expected);
    }

    // A new option of the program that a completion does not know is caught here.
    void bashOffersEveryOptionOfHelp() {
        if (!QFileInfo::exists(kBashCompletion))
            QSKIP("bash-completion is not installed (scripts/setup installs it)");
        const QStringList options = optionsOfHelp();
        // Guards against an empty list from optionsOfHelp, which would equal a completion that
        // offers nothing.
        QVERIFY(options.contains(QStringLiteral("--convert")));
        // After "--", the completion must offer exactly the options that --help lists, so an extra
        // or a missing option fails.
        QCOMPARE(complete({QStringLiteral("brindlewick"), QStringLiteral("--")}), options);
    }

    void zshAndFishKnowEveryOptionOfHelp_data() {
        QTest::addColumn<QString>("file");
        // zsh's pattern needs the name followed by '[', '=' or '}': for size, "--size[" or
        // "--size=". fish's needs "-l size ".
        QTest::addColumn<QString>("pattern"); // %1: the option's name without its dashes
        QTest::newRow("zsh") << "_brindlewick"
                             << "--%1[\\[=}]";
        QTest::newRow("fish") << "brindlewick.fish"
                              << "-l %1 ";
    }
    void zshAndFishKnowEveryOptionOfHelp() {
        QFETCH(QString, file);
        QFETCH(QString, pattern);
        const QStringList options = optionsOfHelp();
        QVERIFY(options.contains(QStringLiteral("--convert")));
        QFile completion(completionFile(file));
        QVERIFY(completion.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(completion.readAll());
        for (const QString& option : options) {
            const QRegularExpression written(pattern.arg(option.mid(2)));
            QVERIFY2(text.contains(written), qPrintable(file + QLatin1String(": ") + option));
        }
    }

    // Where the shell is installed, it reads its completion without a syntax error.
    void zshAndFishReadTheirCompletions_data() {
        QTest::addColumn<QString>("shell");
        QTest::addColumn<QString>("file");
        QTest::newRow("zsh") << "zsh"
                             << "_brindlewick";
        QTest::newRow("fish") << "fish"
                              << "brindlewick.fish";
    }
    void zshAndFishReadTheirCompletions() {
        QFETCH(QString, shell);
        QFETCH(QString, file);
        // Each shell is checked only where it is found on the PATH, otherwise the row is skipped.
        const QString program = QStandardPaths::findExecutable(shell);
        if (program.isEmpty())
            QSKIP(qPrintable(shell + QStringLiteral(" is not installed")));
        QProcess check;
        // -n makes both shells parse the file without running it, so a non-zero exit means a
        // syntax error, and its stderr becomes the failure message.
        check.start(program, {QStringLiteral("-n"), completionFile(file)});
        QVERIFY(check.waitForFinished(60000));
        QVERIFY2(check.exitCode() == 0, check.readAllStandardError().constData());
    }
};

QTEST_MAIN(TestCompletion)
#include "test_completion.moc"
