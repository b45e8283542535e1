/*
 * Runs one conversion pass for the Convert button. It checks the list and the folder, puts the
 * converter program in place from its resource, and picks the resize argument from the size
 * options. It then runs the converter once per listed picture as a separate process and waits for
 * each. Every step goes through the ErrorTrap with its own number. A converter that cannot be had
 * is recorded once, and every later picture is then skipped rather than tried. Failures are
 * gathered as the run goes and shown in one box at the end, after the converter file is deleted
 * and the pointer and progress bar are reset.
 */
#include "ConversionRun.h"

#include "platform/ErrorTrap.h"
#include "convert/ConverterTool.h"
#include "convert/PathHelpers.h"
#include "convert/ProcessRunner.h"
#include "filelist/FileListModel.h"
#include "platform/Dialogs.h"
#include "platform/MousePointer.h"
#include "platform/ProgressBar.h"
#include "platform/RuntimeError.h"

#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QList>
#include <QRadioButton>
#include <QStringList>

#include <exception>
#include <functional>
#include <optional>

namespace ConversionRun {
namespace {
const QString kTag = QStringLiteral("in Quillon2021/08/31.Form1.PushButton2_Click ");
const QString kIdleText = QStringLiteral("Progress Bar");
constexpr int kHiddenWindow = 0;
constexpr int kUserDefinedSize = 7;
// The final box shows this many failures with the converter's own words, then a count.
constexpr int kFailuresInFull = 3;
constexpr int kLongestReason = 600;

// One picture that gave no icon, with the words the final box shows for it.
struct Failure {
    QString source;
    QString reason;
};

// The converter takes a path that begins with "-" for an option; a relative path is anchored
// at the working folder, which names the same file the converter would have opened.
QString asConverterPath(const QString& path) {
    // An empty path passes through unchanged; "-x.png" with working folder /w becomes "/w/-x.png",
    // which the converter no longer reads as an option.
    if (path.isEmpty() || QDir::isAbsolutePath(path))
        return path;
    return QDir::currentPath() + QLatin1Char('/') + path;
}

QString iconName(const QString& source) {
    return StripExtension(FileNamePart(source)) + QStringLiteral(".ico");
}

// Trims before measuring, so the limit counts only the converter's words; a longer text keeps its
// first kLongestReason characters and gains "...".
QString shortened(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.size() <= kLongestReason)
        return trimmed;
    return trimmed.left(kLongestReason) + QStringLiteral("...");
}

// Gives "1 file" for one and "%1 files" otherwise, including zero.
QString filesText(int count) {
    return count == 1 ? QStringLiteral("1 file") : QStringLiteral("%1 files").arg(count);
}

// Holds the state of one click; a new Run is made for each click, so no destination, size argument
// or failure carries over to the next run.
class Run {
public:
    Run(const Controls& controls, ErrorTrap& trap) : m_c(controls), m_trap(trap) {}

    // From the empty-list test to the final message (lines 104 to 184).
    void execute();

private:
    void prepareConverter();
    void fixSizeArgument();
    void convertItem(int i);
    void runConverter();
    void finish();
    void showOutcome();
    QString failureReport() const;
    // Options 1 to 7 are the sizes (7 the typed one), 8 saves in the chosen folder and 9 beside
    // the picture, as fixSizeArgument and convertItem use them.
    bool option(int n) const { return m_c.options[size_t(n)]->isChecked(); }
    // A converter that cannot be had is one problem of the run, told once at its end.
    void provision(const std::function<void()>& step);

    const Controls& m_c;
    ErrorTrap& m_trap;

    QByteArray m_resourceBytes;
    QString m_converterPath; // set once the converter is in place
    QString m_program;
    QString m_converterProblem;
    QStringList m_sizeArgument;
    QString m_source;
    QString m_destination;
    QStringList m_arguments;

    // Every call of runConverter counts here, skipped ones too; m_passesWithoutConverter counts
    // those skipped for a converter problem plus the one that failed to start. Together they make
    // "X of Y".
    int m_passes = 0;
    int m_passesWithoutConverter = 0;
    QList<Failure> m_failures;
};

void Run::execute() {
    if (m_trap.test(104, [&] { return m_c.list.count() == 0; })) {
        m_trap.at(184, [&] { m_c.dialogs.inform(QStringLiteral("No files added.")); });
        return;
    }
    // The folder is tested even when the icons go beside their pictures; its answer then
    // does not matter.
    if (!m_trap.test(106, [&] {
            const bool folderPresent = FolderIsPresent(m_c.text1.text());
            const bool besideSource = option(9);
            return folderPresent || besideSource;
        })) {
        m_trap.at(182, [&] {
            m_c.dialogs.inform(
                QStringLiteral("Folder does not exist. Please select another folder."));
        });
        return;
    }
    m_trap.at(106, [&] { m_c.pointer.setMousePointer(PointerCode::Busy); });
    prepareConverter();
    fixSizeArgument();

    int n = 0;
    m_trap.at(142, [&] { n = m_c.list.count(); });
    // n stays fixed: pictures added during the run wait for the next one.
    for (int i = 1; i <= n; ++i)
        convertItem(i);
    finish();
}

// Once a problem is recorded, later provisioning is skipped: a resource that fails to load is
// never written, and m_program stays empty. Only RuntimeError is caught here; other exceptions
// reach the trap.
void Run::provision(const std::function<void()>& step) {
    if (!m_converterProblem.isEmpty())
        return;
    try {
        step();
    } catch (const RuntimeError& e) {
        m_converterProblem = e.description();
    }
}

void Run::prepareConverter() {
    // The resource must be loaded before the file is written, and it is written only when no file
    // is already at the converter path.
    m_trap.at(108, [&] { provision([&] { m_resourceBytes = LoadConverterResource(m_c.programFolder); }); });
    m_trap.at(110, [&] {
        provision([&] {
            const QString path = ConverterPath();
            if (!FileIsPresent(path))
                WriteResourceFile(m_resourceBytes, path);
            m_converterPath = path;
        });
    });
    m_trap.at(112, [&] { provision([&] { m_program = ConverterPath(); }); });
}

// The first checked option wins. The trap numbers go up by 4 per option: 114 and 116 for the
// first, 138 and 140 for the typed size. With no option checked, m_sizeArgument stays empty and
// the converter gets only source and destination.
void Run::fixSizeArgument() {
    static const char* const kSizes[] = {"16", "24", "32", "48", "64", "72"};
    for (int n = 1; n <= kUserDefinedSize; ++n) {
        const int testLine = 114 + (n - 1) * 4;
        if (m_trap.test(testLine, [&] { return option(n); })) {
            m_trap.at(testLine + 2, [&] {
                // The typed size goes to the converter as it stands, as one argument.
                const QString size =
                    n == kUserDefinedSize ? m_c.text2.text() : QString::fromLatin1(kSizes[n - 1]);
                m_sizeArgument = {QStringLiteral("-resize"), size};
            });
            return;
        }
    }
}

void Run::convertItem(int i) {
    m_trap.at(144, [&] { m_c.pointer.setMousePointer(PointerCode::Busy); });
    // The list may have changed during the last wait: its text and count are read afresh.
    m_trap.at(146, [&] { m_source = m_c.list.text(i); });
    // A count of zero is raised as a division by zero instead of dividing; picture 3 of 4 shows
    // 75.
    m_trap.at(148, [&] {
        const int count = m_c.list.count();
        if (count == 0)
            raiseError(ErrorNumber::DivisionByZero);
        m_c.progressBar.setValue(double(i) / count * 100);
    });
    m_trap.at(150, [&] {
        m_c.progressBar.setText(QStringLiteral("Processing: ") + FileNamePart(m_source));
    });
    // Lets the window repaint and take input between pictures, which is why the list and options
    // are read afresh each time.
    m_trap.at(152, [] { QCoreApplication::processEvents(); });
    // Neither save option selected: the destination stays what it was.
    if (m_trap.test(154, [&] { return option(8); }))
        m_trap.at(
            156, [&] { m_destination = m_c.text1.text() + QLatin1Char('/') + iconName(m_source); });
    else if (m_trap.test(158, [&] { return option(9); }))
        m_trap.at(160, [&] {
            m_destination = FolderPart(m_source) + QLatin1Char('/') + iconName(m_source);
        });
    m_trap.at(162, [&] { m_destination = NormalizeBackslashes(m_destination); });
    m_trap.at(164, [&] {
        // The converter gets the source, then "-resize" and the size when one was chosen, then the
        // destination.
        m_arguments = QStringList{asConverterPath(m_source)} + m_sizeArgument +
                      QStringList{asConverterPath(m_destination)};
    });
    // 166 joins the converter and its arguments; they stay apart and never meet a shell.
    m_trap.at(168, [&] { runConverter(); });
}

void Run::runConverter() {
    ++m_passes;
    if (!m_converterProblem.isEmpty()) {
        ++m_passesWithoutConverter;
        return;
    }
    QString caption = m_c.progressBar.text();
    int startValue = roundToLong(m_c.progressBar.realValue());
    int itemCount = m_c.list.count();
    std::optional<int> windowStyle = kHiddenWindow;
    QString output;
    int result = 0;
    try {
        // On an exception the picture is recorded as failed and the error is rethrown, so the trap
        // around runConverter sees it as well.
        result = RunAndWait(m_program, m_arguments, &windowStyle, &m_c.progressBar, &caption,
                            &startValue, &itemCount, &output);
    } catch (const std::exception& e) {
        const QString why = QString::fromLocal8Bit(e.what());
        m_failures << Failure{m_source, QStringLiteral("the wait for the converter ended "
                                                       "early: ") +
                                            why};
        throw;
    }
    // A start failure is counted without the converter rather than in m_failures. It also sets the
    // problem, so every later pass is skipped.
    if (isStartFailure(result)) {
        // The converter itself cannot run, so no later file can be converted either.
        m_converterProblem =
            QStringLiteral("The converter %1 could not be started: %2").arg(m_program, output);
        ++m_passesWithoutConverter;
        return;
    }
    if (result != 0) {
        const QString reason =
            output.trimmed().isEmpty()
                ? QStringLiteral("the converter ended with status %1").arg(result)
                : shortened(output);
        m_failures << Failure{m_source, reason};
    } else if (!FileIsPresent(m_destination)) {
        QString reason = QStringLiteral("the converter wrote no icon");
        if (!output.trimmed().isEmpty())
            reason += QStringLiteral(": ") + shortened(output);
        m_failures << Failure{m_source, reason};
    }
}

// Deletes the converter file only when this run placed it or found it in place, that is when
// m_converterPath was set.
void Run::finish() {
    m_trap.at(172, [&] {
        if (!m_converterPath.isEmpty())
            DeleteFileQuietly(m_converterPath);
    });
    m_trap.at(174, [&] { m_c.pointer.setMousePointer(PointerCode::Default); });
    m_trap.at(176, [&] { m_c.progressBar.setValue(0); });
    m_trap.at(178, [&] { m_c.progressBar.setText(kIdleText); });
    m_trap.at(180, [&] { showOutcome(); });
}

void Run::showOutcome() {
    if (m_failures.isEmpty() && m_passesWithoutConverter == 0 && m_converterProblem.isEmpty()) {
        m_c.dialogs.inform(QStringLiteral("Done."));
        return;
    }
    m_c.dialogs.messageBox(failureReport(), Dialogs::applicationTitle(), Dialogs::Buttons::Ok,
                           Dialogs::Icon::Warning);
}

QString Run::failureReport() const {
    // With 5 passes, 2 failures and 1 pass without the converter, the text begins "3 of 5 files
    // could not be converted." The converter problem, if any, follows, then at most
    // kFailuresInFull failures, so 5 failures show 3 and end with "and 2 more files.".
    const int failed = int(m_failures.size()) + m_passesWithoutConverter;
    QString text =
        QStringLiteral("%1 of %2 could not be converted.").arg(failed).arg(filesText(m_passes));
    if (!m_converterProblem.isEmpty())
        text += QStringLiteral("\r\r") + m_converterProblem;
    for (int k = 0; k < m_failures.size() && k < kFailuresInFull; ++k)
        text += QStringLiteral("\r\r") + m_failures.at(k).source + QStringLiteral(":\r") +
                m_failures.at(k).reason;
    const int more = int(m_failures.size()) - kFailuresInFull;
    if (more > 0)
        text += QStringLiteral("\r\rand %1 more %2.")
                    .arg(more)
                    .arg(more == 1 ? QStringLiteral("file") : QStringLiteral("files"));
    return text;
}
} // namespace

// The caller's flag stops a click that comes during processEvents from starting a second run
// inside the first.
void PushButton2_Click(const Controls& controls, bool& isConverting) {
    ErrorTrap trap(controls.dialogs, kTag);
    if (trap.test(100, [&] { return isConverting; }))
        return;
    trap.at(102, [&] { isConverting = true; });
    Run(controls, trap).execute();
    trap.at(186, [&] { isConverting = false; });
}

} // namespace ConversionRun
