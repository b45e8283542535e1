#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <vector>

// The bare names of the files in one folder that match a wildcard pattern ("*" any run, "?"
// any one character, letters in any case; "*.*" matches every name, with or without a dot),
// in the order the folder lists them (no sorting). Folders are never listed; hidden files
// are, and only existing regular files (after following links) count. A folder that is missing,
// not a folder, or cannot be read gives no names; any other failure of the listing raises 75.
QStringList filesInFolder(const QString& folder, const QString& pattern);

// A wildcard pattern prepared once for matching many names. Names are matched as the bytes the
// folder gives, character by character, without building any text for them.
class WildcardPattern {
public:
    explicit WildcardPattern(const QString& pattern);
    bool matches(QByteArrayView name) const;

private:
    std::vector<char32_t> m_folded; // the pattern's characters, case-folded
    bool m_matchesEverything = false;
};
