#include "RepeatedFiles.h"

#include "fs/PathHelpers.h"
#include "platform/PathBytes.h"

#include <QDir>

namespace {
// The icon that an entry wants, as a key: its folder (by identity when it has one, so that two
// spellings of one folder are one) and its name.
QByteArray wantedIconKey(const QString& icon) {
    const QString folder = folderPart(icon);
    const std::optional<FileIdentity> id =
        identityOf(folder.isEmpty() ? QStringLiteral(".") : folder);
    const QByteArray where =
        id ? QByteArray::number(id->first) + ':' + QByteArray::number(id->second)
           : pathToBytes(QDir::cleanPath(folder));
    return where + '/' + pathToBytes(fileNamePart(icon));
}

// The entry that lists the first's file again, with the first one's outcome.
PictureResult sameOutcome(const PictureResult& repeat, const PictureResult& first) {
    PictureResult same = first;
    same.position = repeat.position;
    same.source = repeat.source;
    same.renamed = false;
    return same;
}
} // namespace

void RepeatedFiles::listed(const FileIdentity& file) {
    if (m_seen.contains(file))
        m_listedAgain.insert(file);
    else
        m_seen.insert(file);
}

bool RepeatedFiles::isRepeat(const PictureResult& picture, std::optional<PictureResult>& outcome) {
    outcome.reset();
    const std::optional<FileIdentity> identity = identityOf(picture.source);
    if (!identity || !m_listedAgain.contains(*identity))
        return false;
    const auto key = std::make_pair(*identity, wantedIconKey(picture.icon));
    const auto first = m_firstOfFile.constFind(key);
    if (first == m_firstOfFile.cend()) {
        m_firstOfFile.insert(key, picture.position);
        m_firstPositions.insert(picture.position);
        return false;
    }
    // Converted once: this entry takes the first one's outcome, now or once it is known.
    const auto known = m_outcomes.constFind(*first);
    if (known == m_outcomes.cend())
        m_waiting[*first] << picture;
    else
        outcome = sameOutcome(picture, *known);
    return true;
}

QList<PictureResult> RepeatedFiles::outcomeKnown(const PictureResult& result) {
    if (!m_firstPositions.contains(result.position))
        return {};
    m_outcomes.insert(result.position, result);
    QList<PictureResult> repeats = m_waiting.take(result.position);
    for (PictureResult& repeat : repeats)
        repeat = sameOutcome(repeat, result);
    return repeats;
}
