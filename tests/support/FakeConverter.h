#pragma once

#include "convert/Converter.h"

#include <QList>

#include <functional>

// A converter under the test's control. It reads each submitted picture whole and records it;
// by default every picture is answered (on the next turn of the event loop) with a small,
// well-formed icon, or as failed when its bytes begin with "broken". A test may hold the
// answers instead and give them itself, or answer with a rule of its own.
class FakeConverter : public Converter {
    Q_OBJECT
public:
    struct Submission {
        int ticket = 0;
        QByteArray bytes;
        worker::Request request;
        bool answered = false;
    };

    explicit FakeConverter(int capacity = 1, QObject* parent = nullptr);

    // A small well-formed icon: one 1 x 1 picture.
    static QByteArray icon();

    int capacity() const override { return m_capacity; }
    void setCapacity(int capacity) { m_capacity = capacity; }
    QString unavailableReason() const override { return m_unavailable; }
    void setUnavailable(const QString& reason) { m_unavailable = reason; }
    void submit(int ticket, OpenPicture picture, const worker::Request& request) override;
    void abandonAll() override;

    // Held answers wait for answerNext() or answerAll().
    void holdAnswers(bool hold) { m_hold = hold; }
    // How each picture is answered; the default is described above.
    void answerWith(std::function<ConverterAnswer(const QByteArray& bytes)> rule) {
        m_rule = std::move(rule);
    }
    // Answers the oldest held picture now; false when none is held.
    bool answerNext();
    void answerAll();

    const QList<Submission>& submissions() const { return m_submissions; }
    int inHand() const;
    int abandonCalls() const { return m_abandonCalls; }

private:
    void answer(int index);

    int m_capacity;
    QString m_unavailable;
    bool m_hold = false;
    int m_abandonCalls = 0;
    std::function<ConverterAnswer(const QByteArray&)> m_rule;
    QList<Submission> m_submissions;
};
