/*
 * Gives names a natural order. Each name is decoded and case-folded once into a UTF-32 string.
 * compare then walks two such strings, treating digit runs as numbers, and breaks ties first by
 * leading zeros, then by raw bytes. sortNaturally sorts with that order.
 */
#include "NaturalOrder.h"

#include "platform/PathBytes.h"

#include <QChar>

#include <algorithm>

namespace {
char32_t folded(char32_t c) {
    // ASCII letters are lowered directly; other code points go through Qt's case folding.
    if (c < 0x80)
        return c >= U'A' && c <= U'Z' ? c + (U'a' - U'A') : c;
    return QChar::toCaseFolded(c);
}

bool isDigit(char32_t c) {
    return c >= U'0' && c <= U'9';
}

int sign(qsizetype difference) {
    return difference < 0 ? -1 : difference > 0 ? 1 : 0;
}

// The digit run starting at `at`: where its value's digits begin (past leading zeros) and
// where the run ends.
void digitRun(const std::u32string& text, size_t at, size_t& valueStart, size_t& end) {
    valueStart = at;
    while (valueStart < text.size() && text[valueStart] == U'0')
        ++valueStart;
    end = valueStart;
    while (end < text.size() && isDigit(text[end]))
        ++end;
}
} // namespace

NaturalName::NaturalName(QByteArray name) : m_name(std::move(name)) {
    m_folded.reserve(size_t(m_name.size()));
    for (qsizetype at = 0; at < m_name.size();)
        m_folded.push_back(folded(nextCharacter(m_name.constData(), m_name.size(), at)));
}

int NaturalName::compare(const NaturalName& other) const {
    const std::u32string& a = m_folded;
    const std::u32string& b = other.m_folded;
    int zerosTie = 0; // the first difference in leading zeros, should all else be equal
    size_t i = 0;
    size_t j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            size_t aValue, aEnd, bValue, bEnd;
            digitRun(a, i, aValue, aEnd);
            digitRun(b, j, bValue, bEnd);
            // Without leading zeros, the longer run is the larger number, however long.
            if (aEnd - aValue != bEnd - bValue)
                return aEnd - aValue < bEnd - bValue ? -1 : 1;
            for (size_t k = 0; k < aEnd - aValue; ++k)
                if (a[aValue + k] != b[bValue + k])
                    return a[aValue + k] < b[bValue + k] ? -1 : 1;
            // Only the first leading-zero difference is kept. For "a01b2" against "a1b02", the
            // first runs give 1 (one zero against none), the later -1 is ignored, so the result is
            // 1.
            if (zerosTie == 0)
                zerosTie = sign(qsizetype(aValue - i) - qsizetype(bValue - j));
            i = aEnd;
            j = bEnd;
            continue;
        }
        if (a[i] != b[j])
            return a[i] < b[j] ? -1 : 1;
        ++i;
        ++j;
    }
    // When one name ends where the other goes on, the longer sorts after, so "img" comes before
    // "img2".
    if (i < a.size() || j < b.size())
        return i < a.size() ? 1 : -1;
    if (zerosTie != 0)
        return zerosTie;
    // When the names are still tied, as "A1" and "a1" are, the raw bytes decide, so different
    // names never compare equal.
    return sign(qsizetype(m_name.compare(other.m_name)));
}

void sortNaturally(std::vector<NaturalName>& names) {
    std::sort(names.begin(), names.end());
}
