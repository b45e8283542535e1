/*
 * Tests how the converter is found and checked. Each test runs in a fresh temporary folder: its
 * program subfolder stands for the application's folder, and its bin subfolder is the only entry
 * on PATH. The test files are tiny shell scripts, made executable or not, so lookup order and
 * permission checks depend only on which files exist and how their bits are set. CheckConverter's
 * outcome is read as the number of the RuntimeError it raises, or 0 if it raises none.
 */
#include "TestSupport.h"

#include "convert/ConverterTool.h"
#include "platform/RuntimeError.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// The converter is found where it is installed and only checked, never copied.

namespace {
// Writes a one-line shell script and then sets its permissions, so a path can exist with or
// without the owner's execute bit.
void writeFile(const QString& path, QFileDevice::Permissions permissions) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\n");
    f.close();
    QVERIFY(f.setPermissions(permissions));
}

const auto kExecutable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
const auto kPlain = QFile::ReadOwner | QFile::WriteOwner;

// Turns CheckConverter's outcome into a number that data rows can expect: the RuntimeError's
// number if it throws, 0 if it returns.
int raisedNumber(const QString& program) {
    try {
        CheckConverter(program);
    } catch (const RuntimeError& e) {
        return e.number();
    }
    return 0;
}
} // namespace

class TestProvisioning : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    QByteArray m_savedPath;
    QString path(const QString& name) const { return m_dir->filePath(name); }

private slots:
    // Runs before each data row. It keeps PATH for cleanup and replaces the temporary folder,
    // which deletes the previous one through its unique_ptr. It then leaves only the fresh bin
    // folder on PATH, so no installed converter can be found.
    void init() {
        m_savedPath = qgetenv("PATH");
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("program")));
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("bin")));
        qputenv("PATH", QFile::encodeName(path(QStringLiteral("bin"))));
    }
    void cleanup() { qputenv("PATH", m_savedPath); }

    void converterLookup_data() {
        QTest::addColumn<QStringList>("present"); // executables, relative to the test folder
        QTest::addColumn<QString>("found");
        // Each row expects the first existing file in this order: convert beside the program,
        // magick on PATH, convert on PATH. An empty QString is expected when none exists.
        QTest::newRow("beside the program first")
            << QStringList{"program/convert", "bin/magick", "bin/convert"} << "program/convert";
        QTest::newRow("magick before convert on PATH")
            << QStringList{"bin/magick", "bin/convert"} << "bin/magick";
        QTest::newRow("convert on PATH") << QStringList{"bin/convert"} << "bin/convert";
        QTest::newRow("none") << QStringList{} << "";
    }
    void converterLookup() {
        QFETCH(QStringList, present);
        QFETCH(QString, found);
        for (const QString& file : present)
            writeFile(path(file), kExecutable);
        QCOMPARE(FindConverter(path(QStringLiteral("program"))),
                 found.isEmpty() ? QString() : path(found));
    }

    // A convert beside the program that has no execute bit must not win, so lookup moves on to the
    // one on PATH.
    void aConverterBesideTheProgramThatCannotRunIsPassedOver() {
        writeFile(path(QStringLiteral("program/convert")), kPlain);
        writeFile(path(QStringLiteral("bin/convert")), kExecutable);
        QCOMPARE(FindConverter(path(QStringLiteral("program"))), path(QStringLiteral("bin/convert")));
    }

    void check_data() {
        QTest::addColumn<QString>("program");
        QTest::addColumn<int>("number");
        QTest::newRow("executable") << "bin/convert" << 0;
        // An empty program is passed as a null QString. bin/gone is never written, so it stands
        // for a converter removed after it was found.
        QTest::newRow("none found") << "" << int(ErrorNumber::FileNotFound);
        QTest::newRow("gone since") << "bin/gone" << int(ErrorNumber::FileNotFound);
        QTest::newRow("not executable") << "bin/plain" << int(ErrorNumber::PermissionDenied);
        QTest::newRow("a folder") << "program" << int(ErrorNumber::PermissionDenied);
    }
    void check() {
        QFETCH(QString, program);
        QFETCH(int, number);
        writeFile(path(QStringLiteral("bin/convert")), kExecutable);
        writeFile(path(QStringLiteral("bin/plain")), kPlain);
        QCOMPARE(raisedNumber(program.isEmpty() ? QString() : path(program)), number);
    }

    void nothingIsWrittenToTheTemporaryFolder() {
        // The converter is run where it is installed: finding and checking it leaves no file.
        QTemporaryDir temporary;
        // TMPDIR points at a fresh, empty folder only while the converter is found and checked,
        // and is restored before the folder is inspected.
        const QByteArray saved = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(temporary.path()));
        writeFile(path(QStringLiteral("bin/convert")), kExecutable);
        CheckConverter(FindConverter(path(QStringLiteral("program"))));
        qputenv("TMPDIR", saved);
        QCOMPARE(QDir(temporary.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot |
                                                  QDir::Hidden),
                 QStringList());
    }
};

QTEST_MAIN(TestProvisioning)
#include "test_provisioning.moc"
