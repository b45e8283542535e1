/*
 * submit() reads and records each picture, then either queues its answer for the next turn of the
 * event loop or, while answers are held, leaves it for answerNext() or answerAll(). Every answer
 * passes through answer(), whose answered flag lets each submission emit at most once.
 * abandonAll() marks every unanswered submission answered at once and queues an abandoned answer
 * for each, so an answer already queued for them does nothing.
 */
#include "FakeConverter.h"

#include <QFile>
#include <QMetaObject>

#include <unistd.h>

namespace {
ConverterAnswer defaultAnswer(const QByteArray& bytes) {
    ConverterAnswer answer;
    // Bytes that start with "broken" give a failed answer with a reason and details. Anything else
    // converts to the fixed icon, including the empty bytes of an unreadable picture.
    if (bytes.startsWith("broken")) {
        answer.reason = QStringLiteral("the picture is damaged");
        answer.details = QStringLiteral("Not a JPEG file");
        return answer;
    }
    answer.converted = true;
    answer.icon = FakeConverter::icon();
    return answer;
}
} // namespace

FakeConverter::FakeConverter(int capacity, QObject* parent)
    : Converter(parent), m_capacity(capacity), m_rule(defaultAnswer) {
    // Registering the type lets ConverterAnswer travel through queued signal connections.
    qRegisterMetaType<ConverterAnswer>();
}

QByteArray FakeConverter::icon() {
    // The explicit length keeps the embedded zero bytes; without it the array would end at the
    // first one.
    return QByteArray("\0\0\1\0\1\0\1\1\0\0\1\0\x20\0\4\0\0\0\x16\0\0\0icon", 26);
}

void FakeConverter::submit(int ticket, OpenPicture picture, const worker::Request& request) {
    Submission submission;
    submission.ticket = ticket;
    submission.request = request;
    QFile file;
    // With AutoCloseHandle the QFile owns the descriptor and closes it when it goes out of scope;
    // when opening fails, the descriptor is closed here instead.
    if (file.open(picture.fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        submission.bytes = file.readAll();
    else
        ::close(picture.fd);
    m_submissions << submission;
    if (m_hold)
        return;
    // The answer is queued by index rather than by reference because the list only grows, so the
    // index stays valid even if the list reallocates.
    const int index = int(m_submissions.size()) - 1;
    QMetaObject::invokeMethod(
        this, [this, index] { answer(index); }, Qt::QueuedConnection);
}

void FakeConverter::answer(int index) {
    Submission& submission = m_submissions[index];
    // Makes a queued call that arrives after answerNext() or abandonAll() emit nothing.
    if (submission.answered)
        return;
    submission.answered = true;
    emit answered(submission.ticket, m_rule(submission.bytes));
}

bool FakeConverter::answerNext() {
    // Scans in submission order, so the oldest unanswered picture is answered first, whether it is
    // held or its queued answer is still pending.
    for (int k = 0; k < m_submissions.size(); ++k) {
        if (!m_submissions.at(k).answered) {
            answer(k);
            return true;
        }
    }
    return false;
}

void FakeConverter::answerAll() {
    while (answerNext()) {
    }
}

int FakeConverter::inHand() const {
    return int(std::count_if(m_submissions.begin(), m_submissions.end(),
                             [](const Submission& s) { return !s.answered; }));
}

void FakeConverter::abandonAll() {
    ++m_abandonCalls;
    for (int k = 0; k < m_submissions.size(); ++k) {
        Submission& submission = m_submissions[k];
        if (submission.answered)
            continue;
        submission.answered = true;
        ConverterAnswer abandoned;
        abandoned.reason = QStringLiteral("stopped before it was converted");
        const int ticket = submission.ticket;
        QMetaObject::invokeMethod(
            this, [this, ticket, abandoned] { emit answered(ticket, abandoned); },
            Qt::QueuedConnection);
    }
}
