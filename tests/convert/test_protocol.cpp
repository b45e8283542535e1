#include "convert/PictureFormat.h"
#include "convert/WorkerMessages.h"

#include <QtTest>

#include <algorithm>

using worker::Kind;
using Status = worker::FrameReader::Status;

Q_DECLARE_METATYPE(worker::Request)
Q_DECLARE_METATYPE(worker::Kind)
Q_DECLARE_METATYPE(Status)

namespace worker {
// Found by QCOMPARE, so that a wrong status reads as a word.
char* toString(FrameReader::Status status) {
    switch (status) {
    case FrameReader::Status::Frame:
        return qstrdup("Frame");
    case FrameReader::Status::NeedMore:
        return qstrdup("NeedMore");
    case FrameReader::Status::Broken:
        return qstrdup("Broken");
    }
    return qstrdup("?");
}
} // namespace worker

namespace {
QByteArray bytesOf(const std::string& s) {
    return QByteArray(s.data(), qsizetype(s.size()));
}
std::string stringOf(const QByteArray& b) {
    return std::string(b.constData(), size_t(b.size()));
}

QByteArray frame(Kind kind, const QByteArray& payload = {}) {
    return bytesOf(worker::encodeFrame(kind, stringOf(payload)));
}

// A frame as the reader handed it out: its kind, then its payload.
QByteArray seen(Kind kind, const QByteArray& payload = {}) {
    return char(kind) + payload;
}

// A header as anyone could write it, right or wrong.
QByteArray header(const char* start, char kind, char reserved, quint32 length) {
    std::string out(start, 2);
    out.push_back(kind);
    out.push_back(reserved);
    worker::putNumber(out, length);
    return bytesOf(out);
}

// Bytes of every value, with the frame start among them, as an icon's bytes are.
QByteArray everyByte(int size) {
    QByteArray bytes(size, '\0');
    for (int k = 0; k < size; ++k)
        bytes[k] = char((k * 131 + k / 251) & 0xFF);
    bytes.replace(100, 8, header("BW", 'D', 0, 0));
    return bytes;
}

QByteArray fields(const std::vector<std::string>& values) {
    return bytesOf(worker::encodeFields(values));
}

// The one frame the bytes hold, as the other side reads it.
worker::Frame readBack(const std::string& bytes) {
    worker::FrameReader reader;
    reader.append(bytes.data(), bytes.size());
    worker::Frame read;
    if (reader.next(read) != Status::Frame || reader.pending() != 0)
        return {};
    return read;
}

QByteArray requestPayload() {
    worker::Request request;
    request.coder = "JPEG";
    request.entries = {{"32x32", 32}};
    return bytesOf(readBack(worker::encodeRequest(request)).payload);
}
} // namespace

class TestProtocol : public QObject {
    Q_OBJECT

private slots:
    // Bytes fed to a reader in pieces of a given size (0: all at once), each piece followed by
    // reading every frame there is: the frames it hands out, and where it is left.
    void frames_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("piece");
        QTest::addColumn<QList<QByteArray>>("frames");
        QTest::addColumn<Status>("last");
        QTest::addColumn<int>("pending");

        // One conversion's frames, both sides' in a row (the reader is the same on both): the
        // Request, the File that comes with the picture, and an icon of 256 KiB.
        const QByteArray icon = fields({stringOf(everyByte(256 << 10)), ""});
        const QByteArray conversion =
            frame(Kind::Request, requestPayload()) + frame(Kind::File) + frame(Kind::Icon, icon);
        const QList<QByteArray> conversionSeen{seen(Kind::Request, requestPayload()),
                                               seen(Kind::File), seen(Kind::Icon, icon)};
        const QByteArray hello = frame(Kind::Hello, fields({"6.9.11-60"}));
        const QList<QByteArray> helloSeen{seen(Kind::Hello, fields({"6.9.11-60"}))};

        QTest::newRow("a whole frame") << hello << 0 << helloSeen << Status::NeedMore << 0;
        QTest::newRow("a frame with no payload")
            << frame(Kind::File) << 0 << QList<QByteArray>{seen(Kind::File)} << Status::NeedMore
            << 0;
        QTest::newRow("a frame byte by byte") << hello << 1 << helloSeen << Status::NeedMore << 0;
        QTest::newRow("a conversion byte by byte")
            << conversion << 1 << conversionSeen << Status::NeedMore << 0;
        QTest::newRow("a conversion in uneven pieces")
            << conversion << 4093 << conversionSeen << Status::NeedMore << 0;
        QTest::newRow("a conversion at once")
            << conversion << 0 << conversionSeen << Status::NeedMore << 0;
        QTest::newRow("two frames in one piece")
            << frame(Kind::Icon, fields({"icon", ""})) + frame(Kind::Failure, fields({"\3", "x"}))
            << 0
            << QList<QByteArray>{seen(Kind::Icon, fields({"icon", ""})),
                                 seen(Kind::Failure, fields({"\3", "x"}))}
            << Status::NeedMore << 0;
        QTest::newRow("a frame and the start of the next")
            << hello + hello.left(11) << 0 << helloSeen << Status::NeedMore << 11;
        QTest::newRow("a short header")
            << hello.left(7) << 0 << QList<QByteArray>{} << Status::NeedMore << 7;
        QTest::newRow("the largest payload is awaited")
            << header("BW", 'I', 0, worker::kLargestPayload) << 0 << QList<QByteArray>{}
            << Status::NeedMore << 8;
        QTest::newRow("one byte over the largest payload")
            << header("BW", 'I', 0, worker::kLargestPayload + 1) << 0 << QList<QByteArray>{}
            << Status::Broken << 0;
        QTest::newRow("garbage where a frame starts")
            << QByteArray("convert: no decode delegate") << 0 << QList<QByteArray>{}
            << Status::Broken << 0;
        QTest::newRow("an unknown kind")
            << header("BW", 'Z', 0, 0) << 0 << QList<QByteArray>{} << Status::Broken << 0;
        QTest::newRow("a reserved byte that is not zero")
            << header("BW", 'D', 1, 0) << 0 << QList<QByteArray>{} << Status::Broken << 0;
        QTest::newRow("a frame, then garbage")
            << hello + header("WB", 'D', 0, 0) << 0 << helloSeen << Status::Broken << 0;
        // Pieces of eight: the bad header arrives alone, the good frames after it.
        QTest::newRow("broken stays broken after good frames")
            << header("BW", 'D', 7, 0) + frame(Kind::File) + hello << 8 << QList<QByteArray>{}
            << Status::Broken << 0;
    }
    void frames() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, piece);
        QFETCH(QList<QByteArray>, frames);
        QFETCH(Status, last);
        QFETCH(int, pending);

        worker::FrameReader reader;
        QList<QByteArray> got;
        worker::Frame read;
        Status status = reader.next(read);
        QCOMPARE(status, Status::NeedMore);
        const qsizetype step = piece > 0 ? piece : bytes.size();
        for (qsizetype at = 0; at < bytes.size(); at += step) {
            reader.append(bytes.constData() + at, size_t(std::min(step, bytes.size() - at)));
            while ((status = reader.next(read)) == Status::Frame)
                got << seen(read.kind, bytesOf(read.payload));
        }
        QCOMPARE(got, frames);
        QCOMPARE(status, last);
        QCOMPARE(reader.pending(), size_t(pending));
        // Asked again, a broken reader stays broken and a whole one waits for more.
        QCOMPARE(reader.next(read), last == Status::Broken ? Status::Broken : Status::NeedMore);
    }

    // A request survives the way it travels: encoded, framed, read back, decoded.
    void requestRoundTrip_data() {
        QTest::addColumn<worker::Request>("request");
        worker::Request plain;
        plain.coder = "JPEG";
        plain.hintWidth = 64;
        plain.hintHeight = 48;
        QTest::newRow("no entries") << plain;

        worker::Request several;
        several.coder = "PNG";
        several.transparentBackground = true;
        several.entries = {{"16x16", 16}, {"24x24", 24}, {"32x32", 32}, {"50%", 0}, {"40x30!", 0}};
        QTest::newRow("several entries") << several;

        worker::Request noCoder;
        noCoder.entries = {{"48", 0}};
        QTest::newRow("an empty coder") << noCoder;
    }
    void requestRoundTrip() {
        QFETCH(worker::Request, request);
        const worker::Frame read = readBack(worker::encodeRequest(request));
        QCOMPARE(read.kind, Kind::Request);
        const std::optional<worker::Request> decoded = worker::decodeRequest(read);
        QVERIFY(decoded);
        QVERIFY(*decoded == request);
    }

    // A worker answers a request it cannot read with BadRequest rather than guess at it.
    void malformedRequest_data() {
        QTest::addColumn<QByteArray>("payload");
        const QByteArray good = requestPayload();
        QTest::newRow("nothing") << QByteArray();
        QTest::newRow("a length cut short") << good + QByteArray("\x05\x00", 2);
        QTest::newRow("a length past the end") << good + QByteArray("\x0A\0\0\0abc", 7);
        QTest::newRow("too few fields") << fields({"JPEG", "0", "0"});
        QTest::newRow("a geometry without its extent") << fields({"JPEG", "0", "0", "0", "32"});
        QTest::newRow("a hint that is no number") << fields({"JPEG", "6x", "64", "0"});
        QTest::newRow("a negative hint") << fields({"JPEG", "64", "-1", "0"});
        QTest::newRow("an empty hint") << fields({"JPEG", "", "64", "0"});
        QTest::newRow("a background neither 0 nor 1") << fields({"JPEG", "0", "0", "yes"});
        QTest::newRow("an empty geometry") << fields({"JPEG", "0", "0", "0", "", "32"});
        QTest::newRow("an extent that is no number")
            << fields({"JPEG", "0", "0", "0", "32x32", "32px"});
    }
    void malformedRequest() {
        QFETCH(QByteArray, payload);
        QVERIFY(!worker::decodeRequest({Kind::Request, stringOf(payload)}));
    }

    // Icons hold every byte value and a warning may be empty: fields keep both as they were.
    void fieldsRoundTrip_data() {
        QTest::addColumn<QList<QByteArray>>("values");
        QTest::newRow("none") << QList<QByteArray>{};
        QTest::newRow("one empty") << QList<QByteArray>{QByteArray()};
        QTest::newRow("an icon and no warning")
            << QList<QByteArray>{everyByte(70000), QByteArray()};
        QTest::newRow("a failure")
            << QList<QByteArray>{QByteArray(1, char(worker::Reason::TooLarge)), "5000 x 5000"};
    }
    void fieldsRoundTrip() {
        QFETCH(QList<QByteArray>, values);
        std::vector<std::string> strings;
        for (const QByteArray& v : values)
            strings.push_back(stringOf(v));
        const auto decoded = worker::decodeFields(worker::encodeFields(strings));
        QVERIFY(decoded);
        QVERIFY(*decoded == strings);
    }

    // The worker's answers survive the way they travel, and each is read only from its own kind
    // of frame.
    void answersRoundTrip() {
        const worker::Frame hello = readBack(worker::encodeHello({"ImageMagick 6.9.11-60"}));
        QCOMPARE(worker::decodeHello(hello)->libraryVersion, std::string("ImageMagick 6.9.11-60"));

        const std::string iconBytes = stringOf(everyByte(70000));
        const worker::Frame icon = readBack(worker::encodeIcon({iconBytes, "Corrupt JPEG data"}));
        QCOMPARE(worker::decodeIcon(icon)->icon, iconBytes);
        QCOMPARE(worker::decodeIcon(icon)->warning, std::string("Corrupt JPEG data"));

        // A reason the reader does not know still arrives as it was sent.
        for (auto reason : {worker::Reason::Damaged, worker::Reason(200)}) {
            const worker::Frame failure =
                readBack(worker::encodeFailure({reason, "Premature end"}));
            QCOMPARE(int(worker::decodeFailure(failure)->reason), int(reason));
            QCOMPARE(worker::decodeFailure(failure)->words, std::string("Premature end"));
        }

        QVERIFY(!worker::decodeIcon(hello));
        QVERIFY(!worker::decodeFailure(icon));
        QVERIFY(!worker::decodeHello(icon));
    }

    // An answer that is not the fields it should be is no answer.
    void malformedAnswer_data() {
        QTest::addColumn<worker::Kind>("kind");
        QTest::addColumn<QByteArray>("payload");
        QTest::newRow("a Hello of two fields") << Kind::Hello << fields({"6.9", "x"});
        QTest::newRow("an Icon of one field") << Kind::Icon << fields({"icon"});
        QTest::newRow("an Icon of three fields") << Kind::Icon << fields({"icon", "", ""});
        QTest::newRow("a Failure with a long reason") << Kind::Failure << fields({"\3\3", "x"});
        QTest::newRow("a Failure without a reason") << Kind::Failure << fields({"", "x"});
        QTest::newRow("a length cut short") << Kind::Icon << QByteArray("\x05\x00", 2);
    }
    void malformedAnswer() {
        QFETCH(worker::Kind, kind);
        QFETCH(QByteArray, payload);
        const worker::Frame frame{kind, stringOf(payload)};
        QVERIFY(!worker::decodeHello(frame));
        QVERIFY(!worker::decodeIcon(frame));
        QVERIFY(!worker::decodeFailure(frame));
    }

    // The coder comes from the picture's first bytes only, never from its name; anything else,
    // text above all (which ImageMagick would read as drawing commands), gets none.
    void coderFor_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("coder"); // empty for none
        const QByteArray bmpHeader = QByteArray::fromHex("424d"
                                                         "36300000"
                                                         "00000000"
                                                         "36000000"
                                                         "28000000"
                                                         "40000000"
                                                         "30000000");
        QTest::newRow("JPEG") << QByteArray::fromHex("ffd8ffe000104a46494600") << "JPEG";
        QTest::newRow("JPEG, Exif") << QByteArray::fromHex("ffd8ffe1") << "JPEG";
        QTest::newRow("PNG") << QByteArray::fromHex("89504e470d0a1a0a0000000d49484452") << "PNG";
        QTest::newRow("GIF87a") << QByteArray("GIF87a\x10\0\x10\0", 10) << "GIF";
        QTest::newRow("GIF89a") << QByteArray("GIF89a\x10\0\x10\0", 10) << "GIF";
        QTest::newRow("BMP") << bmpHeader << "BMP";
        QTest::newRow("TIFF, little-endian") << QByteArray("II*\0\x08\0\0\0", 8) << "TIFF";
        QTest::newRow("TIFF, big-endian") << QByteArray("MM\0*\0\0\0\x08", 8) << "TIFF";
        QTest::newRow("WEBP") << QByteArray("RIFF\x24\0\0\0WEBPVP8 ", 16) << "WEBP";

        QTest::newRow("drawing commands") << QByteArray("viewbox 0 0 10 10") << "";
        QTest::newRow("SVG") << QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\">") << "";
        QTest::newRow("nothing") << QByteArray() << "";
        QTest::newRow("a JPEG start cut short") << QByteArray::fromHex("ffd8") << "";
        QTest::newRow("a PNG start cut short") << QByteArray::fromHex("89504e470d0a1a") << "";
        QTest::newRow("a BMP header cut short") << bmpHeader.left(25) << "";
        QTest::newRow("RIFF without WEBP") << QByteArray("RIFF\x24\0\0\0WAVEfmt ", 16) << "";
        QTest::newRow("RIFF cut short") << QByteArray("RIFF\x24\0\0\0WEB", 11) << "";
        QTest::newRow("GIF of no known version") << QByteArray("GIF88a") << "";
    }
    void coderFor() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, coder);
        const char* found = worker::coderFor(bytes.constData(), size_t(bytes.size()));
        QCOMPARE(QString::fromLatin1(found), coder);
    }
};

QTEST_GUILESS_MAIN(TestProtocol)
#include "test_protocol.moc"
