/*
 * Runs one preview request as a job. doStart listens to the opener and the converter and starts
 * the open. opened submits the picture once it is open, and answered records the icon or the
 * problem. Each path ends in finish. Both slots drop signals whose ticket is not this request's.
 */
#include "PreviewRequest.h"

#include "convert/Converter.h"
#include "convert/IconFile.h"
#include "convert/PictureOpener.h"
#include "convert/RunVocabulary.h"
#include "convert/UniqueFd.h"
#include "convert/WorkerRequest.h"

PreviewRequest::PreviewRequest(QString entry, PictureOpener& opener, Converter& converter,
                               int ticket, Choices choices, QObject* parent)
    : Job(parent), m_entry(std::move(entry)), m_opener(opener), m_converter(converter),
      m_ticket(ticket), m_choices(std::move(choices)) {}

void PreviewRequest::doStart() {
    connect(&m_opener, &PictureOpener::opened, this, &PreviewRequest::opened);
    connect(&m_converter, &Converter::answered, this, &PreviewRequest::answered);
    m_openTicket = m_opener.open(m_entry);
}

void PreviewRequest::doCancel() {
    // The worker's answer and the open's are let go; nothing of them is shown.
    disconnect(&m_opener, nullptr, this, nullptr);
    disconnect(&m_converter, nullptr, this, nullptr);
    // abandonAll is called only when this request has work with the converter.
    if (m_submitted)
        m_converter.abandonAll();
    m_opener.forget();
    finish();
}

void PreviewRequest::opened(int ticket, const SourcePicture& source) {
    if (ticket != m_openTicket)
        return;
    // UniqueFd owns the descriptor so the stale and problem returns close it; release passes it on
    // with the picture.
    UniqueFd file(source.picture.fd);
    m_openTicket = -1;
    if (m_choices.stale()) {
        finish();
        return;
    }
    if (!source.problem.isEmpty()) {
        m_problem = source.problem;
        finish();
        return;
    }
    const RunOptions options = m_choices.now();
    OpenPicture picture = source.picture;
    picture.fd = file.release();
    m_submitted = true;
    m_converter.submit(m_ticket, picture, workerRequest(options.size, options.shape));
}

void PreviewRequest::answered(int ticket, const ConverterAnswer& answer) {
    // m_submitted also drops an answer with this ticket that comes before submission or after the
    // first answer.
    if (ticket != m_ticket || !m_submitted)
        return;
    m_submitted = false;
    if (answer.converted)
        m_icon = answer.icon;
    else
        m_problem = answer.details.isEmpty()
                        ? answer.reason
                        : QStringLiteral("%1 (%2)").arg(answer.reason, answer.details);
    finish();
}
