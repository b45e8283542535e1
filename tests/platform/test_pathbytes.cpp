/*
 * Checks that pathFromBytes and pathToBytes carry any byte string to text and back unchanged.
 * Bytes that are not valid UTF-8 are kept as escapes that hasEscapedBytes detects and displayPath
 * replaces for showing. Other checks confirm that pathFromQtName finds the real file behind a name
 * Qt decoded with replacement characters. Each test function gets a fresh ScratchTree from init,
 * dropped in cleanup, in which the file rows create their entries.
 */
#include "TreeBuilder.h"

#include "platform/PathBytes.h"

#include <QFile>
#include <QtTest>

#include <memory>

// The lossless pair every path goes through, and the way back from Qt's lossy names.
class TestPathBytes : public QObject {
    Q_OBJECT

    std::unique_ptr<ScratchTree> m_tree;

    // The text that one byte becomes on its own, used to put a single stray byte into a name.
    static QString strayByte(char byte) { return pathFromBytes(QByteArray(1, byte)); }

private slots:
    void init() {
        m_tree = std::make_unique<ScratchTree>();
        QVERIFY(m_tree->built());
    }
    void cleanup() { m_tree.reset(); }

    void bytesRoundTrip_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("validUtf8");
        QTest::newRow("plain") << QByteArray("/home/ann/a b.jpg") << true;
        QTest::newRow("two-byte letter") << QByteArray("/caf\xc3\xa9.jpg") << true;
        QTest::newRow("four-byte character") << QByteArray("/\xf0\x9f\x98\x80.jpg") << true;
        QTest::newRow("lone Latin-1 byte") << QByteArray("/caf\xe9.jpg") << false;
        QTest::newRow("stray byte at the end") << QByteArray("/caf\xe9") << false;
        QTest::newRow("cut sequence") << QByteArray("/a\xc3") << false;
        QTest::newRow("overlong slash") << QByteArray("/a\xc0\xaf") << false;
        QTest::newRow("encoded surrogate") << QByteArray("/a\xed\xa0\x80") << false;
        QTest::newRow("above U+10FFFF") << QByteArray("/a\xf4\x90\x80\x80") << false;
        QTest::newRow("stray bytes around a letter") << QByteArray("\xff\xc3\xa9\xfe") << false;
        // A byte order mark is a character of the name, wherever it stands.
        QTest::newRow("byte order mark first") << QByteArray("\xef\xbb\xbfred.jpg") << true;
        QTest::newRow("byte order mark after a stray byte")
            << QByteArray("a\xff\xef\xbb\xbfred.jpg") << false;
        QByteArray high;
        for (int b = 0x80; b <= 0xff; ++b)
            high += char(b);
        QTest::newRow("every high byte alone") << high << false;
    }
    void bytesRoundTrip() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, validUtf8);
        const QString text = pathFromBytes(bytes);
        // Every row, valid or not, must give back its exact bytes, and only rows that are not
        // valid UTF-8 may leave escapes in the text.
        QCOMPARE(pathToBytes(text), bytes);
        QCOMPARE(hasEscapedBytes(text), !validUtf8);
        if (validUtf8)
            QCOMPARE(text.toUtf8(), bytes);
        // Shown readably: no lone surrogate is left for the screen.
        const QString shown = displayPath(text);
        // displayPath puts one character in place of each escape, so the length in UTF-16 units
        // stays the same.
        QCOMPARE(shown.size(), text.size());
        QVERIFY(!hasEscapedBytes(shown));
        // Reading character by character decodes the same text.
        QString read;
        // The loop has no step of its own: nextCharacter moves at past the bytes of the character
        // it returns, and fromUcs4 gives a surrogate pair for the four-byte row.
        for (qsizetype at = 0; at < bytes.size();)
            read += QChar::fromUcs4(nextCharacter(bytes.constData(), bytes.size(), at));
        QCOMPARE(read, text);
    }

    void textThatIsNoPathBytesStaysText() {
        // A real surrogate pair is a character, not two escapes.
        const QString emoji = QString::fromUtf8("\xf0\x9f\x98\x80");
        // Text built from valid UTF-8 holds a matched surrogate pair, which must not be taken for
        // escaped bytes.
        QVERIFY(!hasEscapedBytes(emoji));
        QCOMPARE(pathToBytes(emoji), QByteArray("\xf0\x9f\x98\x80"));
        QCOMPARE(displayPath(emoji), emoji);
    }

    void qtNamesLeadBackToTheirFiles_data() {
        QTest::addColumn<QString>("relative");
        QTest::newRow("file") << "caf" + strayByte('\xe9') + ".jpg";
        QTest::newRow("folder above") << strayByte('\xe9') + "t" + strayByte('\xe9') + "/a.jpg";
        QTest::newRow("both") << "x" + strayByte('\xff') + "/caf" + strayByte('\xe9') + ".jpg";
    }
    void qtNamesLeadBackToTheirFiles() {
        QFETCH(QString, relative);
        const QString real = m_tree->file(relative);
        // A second file in the same folder, so finding the real name means choosing among several
        // entries.
        m_tree->file(QStringLiteral("decoy.jpg"));
        QVERIFY(m_tree->built());
        // What Qt's dialogs and file functions make of the name.
        const QString shown = QFile::decodeName(pathToBytes(real));
        QVERIFY(shown.contains(QChar::ReplacementCharacter));
        QVERIFY(!QFile::exists(shown));
        QCOMPARE(pathToBytes(pathFromQtName(shown)), pathToBytes(real));
    }

    void namesThatNeedNoSearchStay_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << "a.jpg";
        QTest::newRow("a real U+FFFD in the name") << QString::fromUtf8("a\xef\xbf\xbd.jpg");
        QTest::newRow("matches nothing") << QString::fromUtf8("gone\xef\xbf\xbd.jpg");
    }
    void namesThatNeedNoSearchStay() {
        QFETCH(QString, name);
        m_tree->file(QStringLiteral("a.jpg"));
        m_tree->file(QString::fromUtf8("a\xef\xbf\xbd.jpg"));
        m_tree->file("a" + strayByte('\xe9') + ".jpg"); // shown as "a\uFFFD.jpg" too
        QVERIFY(m_tree->built());
        // A name that exists as given, or that matches nothing, comes back unchanged, even when a
        // sibling with a stray byte would be shown the same way.
        QCOMPARE(pathFromQtName(m_tree->path(name)), m_tree->path(name));
    }
};

QTEST_GUILESS_MAIN(TestPathBytes)
#include "test_pathbytes.moc"
