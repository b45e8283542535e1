// The order names are listed in. The bytes are three names, each after a byte giving its
// length. Properties: a strict total order on the fuzzer's triples (irreflexive, antisymmetric,
// transitive, only equal bytes compare equal), and the two ways to ask agree.

#include "FuzzCheck.h"

#include "fs/NaturalOrder.h"

#include <QByteArray>

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {
QByteArray takeName(const std::uint8_t*& data, std::size_t& size) {
    if (size == 0)
        return {};
    const std::size_t length = std::min<std::size_t>(data[0], size - 1);
    const QByteArray name(reinterpret_cast<const char*>(data) + 1, qsizetype(length));
    data += length + 1;
    size -= length + 1;
    return name;
}

int sign(int value) {
    return value < 0 ? -1 : value > 0 ? 1 : 0;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes[3] = {takeName(data, size), takeName(data, size), takeName(data, size)};
    const NaturalName names[3] = {NaturalName(bytes[0]), NaturalName(bytes[1]),
                                  NaturalName(bytes[2])};
    for (int i = 0; i < 3; ++i) {
        fuzzCheck(!(names[i] < names[i]), "irreflexive");
        for (int j = 0; j < 3; ++j) {
            const int ij = sign(names[i].compare(names[j]));
            fuzzCheck(ij == -sign(names[j].compare(names[i])), "antisymmetric");
            fuzzCheck((ij == 0) == (bytes[i] == bytes[j]), "only equal names are equal");
            fuzzCheck((ij < 0) == (names[i] < names[j]), "both ways agree");
            for (int k = 0; k < 3; ++k)
                if (names[i] < names[j] && names[j] < names[k])
                    fuzzCheck(names[i] < names[k], "transitive");
        }
    }
    return 0;
}
