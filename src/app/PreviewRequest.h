#pragma once

#include "platform/Job.h"

#include <QByteArray>
#include <QString>

#include <functional>

class Converter;
class PictureOpener;
struct ConverterAnswer;
struct RunOptions;
struct SourcePicture;

// One icon the preview asks for, as a job: start() opens the picture off the window's thread,
// then hands it to the converter with the very request a run sends, made of the choices as they
// are once it is open. It finishes with the icon's bytes, or with why there is none. A request
// whose choices are stale by the time its picture is open goes no further: it finishes there,
// with neither, and the converter stays free for the latest choices. cancel() lets the open go
// and abandons the conversion in hand, and the job finishes at once, with neither.
class PreviewRequest : public Job {
    Q_OBJECT
public:
    // What the request asks of the window once its picture is open.
    struct Choices {
        std::function<RunOptions()> now;
        std::function<bool()> stale;
    };

    PreviewRequest(QString entry, PictureOpener& opener, Converter& converter, int ticket,
                   Choices choices, QObject* parent = nullptr);

    // The result, once finished: the icon, or why there is none ("" for neither).
    const QByteArray& icon() const { return m_icon; }
    const QString& problem() const { return m_problem; }

private:
    void doStart() override;
    void doCancel() override;
    void opened(int ticket, const SourcePicture& source);
    void answered(int ticket, const ConverterAnswer& answer);

    const QString m_entry;
    PictureOpener& m_opener;
    Converter& m_converter;
    const int m_ticket; // the converter's ticket for this request
    const Choices m_choices;
    int m_openTicket = -1; // the picture being opened; -1 when none
    bool m_submitted = false;
    QByteArray m_icon;
    QString m_problem;
};
