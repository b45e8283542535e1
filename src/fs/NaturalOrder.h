#pragma once

#include <QByteArray>

#include <string>
#include <vector>

// Names in the order people count: letters in any case alike, and a run of digits compared as
// the number it writes ("a2" before "A10" before "b", "IMG_9" before "IMG_10"). Names are their
// bytes, decoded as the paths are (PathBytes.h), so a name that is not UTF-8 takes its place
// like any other. Names equal but for letter case or leading zeros keep a fixed order between
// them (fewer zeros first, then by their bytes), so the order never depends on the folder.
class NaturalName {
public:
    explicit NaturalName(QByteArray name);
    const QByteArray& name() const { return m_name; }
    bool operator<(const NaturalName& other) const { return compare(other) < 0; }
    int compare(const NaturalName& other) const;

private:
    QByteArray m_name;
    std::u32string m_folded; // the characters, case-folded: decoded once, compared often
};

// Sorts the names into that order.
void sortNaturally(std::vector<NaturalName>& names);
