#pragma once

#include "convert/WorkerMessages.h"

#include <QByteArray>
#include <QObject>
#include <QString>

// A picture handed to a converter: an open file descriptor (the converter owns it from then on
// and closes it) and its size when it was opened.
struct OpenPicture {
    int fd = -1;
    qint64 size = 0;
};

// What became of one picture in a converter's hands.
struct ConverterAnswer {
    bool converted = false;
    QByteArray icon;
    QString warning; // converted, but something about the picture is worth telling
    QString reason;  // why not, in plain words
    QString details; // the library's own words, when it said any
};

// A picture not converted, for `reason`.
inline ConverterAnswer notConverted(const QString& reason, const QString& details = {}) {
    ConverterAnswer answer;
    answer.reason = reason;
    answer.details = details;
    return answer;
}

// The seam between the engine and whatever turns pictures into icons. The engine submits at
// most capacity() pictures at once, each under a ticket of its choosing, and is told of each
// through answered(), once, on the thread that submitted it. Never answers from inside submit().
class Converter : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~Converter() override = default;

    // How many pictures may be in hand at once.
    virtual int capacity() const = 0;
    // Why no picture can be converted at all (told once for a run), or "".
    virtual QString unavailableReason() const { return {}; }
    virtual void submit(int ticket, OpenPicture picture, const worker::Request& request) = 0;
    // Ends every conversion in hand at once; each is answered as not converted.
    virtual void abandonAll() = 0;

signals:
    void answered(int ticket, const ConverterAnswer& answer);
};

Q_DECLARE_METATYPE(ConverterAnswer)
