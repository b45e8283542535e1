#include "TestSupport.h"

#include "app/Form1.h"
#include "convert/ConverterTool.h"
#include "filelist/FileListModel.h"
#include "FakeDialogs.h"
#include "platform/RuntimeError.h"
#include "platform/Environment.h"
#include "platform/ShellFolders.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {
void writeFile(const QString& path, const QByteArray& bytes,
               QFileDevice::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner |
                                                      QFile::ExeOwner) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    QVERIFY(f.setPermissions(permissions));
}

QByteArray contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

int modeOf(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}
} // namespace

class TestProvisioning : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    QByteArray m_savedTmpDir;
    QByteArray m_savedPath;
    QString path(const QString& name) const { return m_dir->filePath(name); }

private slots:
    void initTestCase() {
        m_savedTmpDir = qgetenv("TMPDIR");
        m_savedPath = qgetenv("PATH");
    }
    void init() {
        clearSettings();
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("tmp")));
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("program")));
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("bin")));
        qputenv("TMPDIR", QFile::encodeName(path(QStringLiteral("tmp"))));
        qputenv("PATH", QFile::encodeName(path(QStringLiteral("bin"))));
        testEnv().programFolder = path(QStringLiteral("program"));
    }
    void cleanup() {
        testEnv().programFolder = testEnvironment().programFolder;
        qputenv("PATH", m_savedPath);
        if (m_savedTmpDir.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", m_savedTmpDir);
        m_dir.reset();
    }

    void privateFolderIsTheUsersOwn() {
        const QString folder = PrivateToolFolder();
        QCOMPARE(folder, path(QStringLiteral("tmp/brindlewick-%1").arg(::geteuid())));
        QCOMPARE(modeOf(folder), 0700);
        QCOMPARE(ConverterPath(), folder + QStringLiteral("/convert"));
        // An existing folder that passes the checks is used as it is.
        QCOMPARE(PrivateToolFolder(), folder);
    }

    void unsafeFolderIsRefused_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("why");
        QTest::newRow("link") << "link"
                              << "it is a symbolic link";
        QTest::newRow("group may write") << "group"
                                         << "other users may write to it";
        QTest::newRow("others may write") << "other"
                                          << "other users may write to it";
        QTest::newRow("a file") << "file"
                                << "it is not a folder";
        QTest::newRow("another user's") << "owner"
                                        << "it belongs to another user";
    }
    void unsafeFolderIsRefused() {
        QFETCH(QString, kind);
        QFETCH(QString, why);
        if (kind == QLatin1String("owner") && ::geteuid() != 0)
            QSKIP("only root can give a folder to another user");
        const QString folder = path(QStringLiteral("tmp/brindlewick-%1").arg(::geteuid()));
        if (kind == QLatin1String("link")) {
            QVERIFY(QDir().mkpath(path(QStringLiteral("mine"))));
            QVERIFY(QFile::link(path(QStringLiteral("mine")), folder));
        } else if (kind == QLatin1String("file")) {
            writeFile(folder, "x");
        } else {
            QVERIFY(QDir().mkpath(folder));
            if (kind == QLatin1String("owner"))
                QCOMPARE(::chown(QFile::encodeName(folder).constData(), 65534, 65534), 0);
            else
                QCOMPARE(::chmod(QFile::encodeName(folder).constData(),
                                 kind == QLatin1String("group") ? 0770 : 0703),
                         0);
        }
        int number = 0;
        QString description;
        try {
            PrivateToolFolder();
        } catch (const RuntimeError& e) {
            number = e.number();
            description = e.description();
        }
        QCOMPARE(number, int(ErrorNumber::PermissionDenied));
        QCOMPARE(
            description,
            QStringLiteral("The folder %1 is not used for the converter: %2.").arg(folder, why));
    }

    void converterLookup_data() {
        QTest::addColumn<QStringList>(
            "present"); // files made executable, relative to the test folder
        QTest::addColumn<QString>("found");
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
            writeFile(path(file), file.toUtf8());
        QCOMPARE(FindConverter(testEnv().programFolder), found.isEmpty() ? QString() : path(found));
        if (found.isEmpty()) {
            int number = 0;
            try {
                LoadConverterResource(testEnv().programFolder);
            } catch (const RuntimeError& e) {
                number = e.number();
            }
            QCOMPARE(number, int(ErrorNumber::FileNotFound));
        } else {
            QCOMPARE(LoadConverterResource(testEnv().programFolder), found.toUtf8());
        }
    }

    void loadingFollowsLinks() {
        writeFile(path(QStringLiteral("convert-im6")), "the real converter");
        QVERIFY(
            QFile::link(path(QStringLiteral("convert-im6")), path(QStringLiteral("bin/convert"))));
        QCOMPARE(LoadConverterResource(testEnv().programFolder), QByteArray("the real converter"));
    }

    void writeResourceFileWritesTheBytesOnce() {
        QByteArray bytes(300000, '\0');
        for (int i = 0; i < bytes.size(); ++i)
            bytes[i] = char(i * 7);
        const QString target = ConverterPath();

        WriteResourceFile(bytes, target);
        QCOMPARE(contents(target), bytes);
        QCOMPARE(modeOf(target), 0700);
        // A file already there is never replaced or compared.
        WriteResourceFile("something else", target);
        QCOMPARE(contents(target), bytes);
    }

    void writeResourceFileFailureIsRaised() {
        // A file where the folder should be: no user, root included, can write there.
        writeFile(path(QStringLiteral("not-a-folder")), "x");
        const QString target = path(QStringLiteral("not-a-folder/convert"));
        int number = 0;
        try {
            WriteResourceFile("bytes", target);
        } catch (const RuntimeError& e) {
            number = e.number();
        }
        QCOMPARE(number, int(ErrorNumber::PermissionDenied));
        QCOMPARE(contents(path(QStringLiteral("not-a-folder"))), QByteArray("x"));
    }

    void deleteFileQuietly_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("plain file") << "plain";
        QTest::newRow("read-only file") << "read-only";
        QTest::newRow("missing file") << "missing";
    }
    void deleteFileQuietly() {
        QFETCH(QString, kind);
        const QString target = path(QStringLiteral("convert"));
        if (kind == QLatin1String("plain"))
            writeFile(target, "x");
        else if (kind == QLatin1String("read-only"))
            writeFile(target, "x", QFile::ReadOwner);
        DeleteFileQuietly(target); // never throws
        QVERIFY(!QFileInfo::exists(target));
    }

    void leftoverConverterIsUsedAndRemoved() {
        // A converter left in the private folder by an earlier run is run as it is, then
        // deleted like one this run wrote.
        const QString helpers = qEnvironmentVariable("BRINDLEWICK_TEST_HELPERS");
        writeFile(path(QStringLiteral("bin/convert")), "#!/bin/sh\nexit 1\n");
        QVERIFY(QFile::copy(helpers + QStringLiteral("/fake_convert"), ConverterPath()));
        const QString log = path(QStringLiteral("convert.log"));
        qputenv("FAKE_CONVERT_LOG", QFile::encodeName(log));
        QVERIFY(QDir().mkpath(path(QStringLiteral("out"))));

        FakeDialogs dialogs;
        Form1 form(dialogs, testEnv());
        form.findChild<QLineEdit*>(QStringLiteral("Text1"))->setText(path(QStringLiteral("out")));
        form.fileList().AppendPath(path(QStringLiteral("cat.jpg")));
        form.findChild<QPushButton*>(QStringLiteral("PushButton2"))->click();

        qunsetenv("FAKE_CONVERT_LOG");
        QCOMPARE(dialogs.messages(), QStringList{QStringLiteral("Done.")});
        QCOMPARE(contents(log),
                 (path(QStringLiteral("cat.jpg")) + QStringLiteral("\t-resize\t24\t") +
                  path(QStringLiteral("out/cat.ico")) + QStringLiteral("\n"))
                     .toUtf8());
        QVERIFY(!QFileInfo::exists(ConverterPath()));
    }
};

QTEST_MAIN(TestProvisioning)
#include "test_provisioning.moc"
