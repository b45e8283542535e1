// The size a user types or gives on the command line. The bytes are read as UTF-8 and, for
// the characters UTF-8 cannot bring (lone surrogates), as UTF-16 as well. Properties: a size
// taken is given back in a form that is taken again unchanged, and its box lies within the
// sides an icon may have.

#include "FuzzCheck.h"

#include "convert/IconSize.h"

#include <QString>

#include <cstddef>
#include <cstdint>

namespace {
void check(const QString& text) {
    const auto size = parseTypedSize(text);
    fuzzCheck(size.has_value() == isUsableSize(IconSize::typed(text)), "usable when taken");
    if (!size)
        return;
    const auto again = parseTypedSize(size->text);
    fuzzCheck(again.has_value() && again->text == size->text, "the taken form is taken again");
    const auto box = fittingBox(*size);
    fuzzCheck(box.has_value(), "a taken size has a box");
    fuzzCheck(box->width() >= 1 && box->width() <= kLargestIconSide && box->height() >= 1 &&
                  box->height() <= kLargestIconSide,
              "the box lies within the icon's sides");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    check(QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size)));
    check(QString(reinterpret_cast<const QChar*>(data), qsizetype(size / 2)));
    return 0;
}
