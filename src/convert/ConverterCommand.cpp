/*
 * Turns the window's size option and icon shape into the request a worker is sent.
 * iconSizeForOption picks the size, fittingBox reads it as a box, and workerRequest builds the
 * request from it, with iconSizesUpTo listing the sizes when one icon holds several. For example,
 * typed "64x48" gives hints of 128x96 and a single entry, since several sizes need a square box.
 */
#include "ConverterCommand.h"

#include <QRegularExpression>
#include <QSize>

#include <algorithm>

namespace {
std::string geometry(int width, int height) {
    return std::to_string(width) + 'x' + std::to_string(height);
}
} // namespace

std::optional<QSize> fittingBox(const IconSize& size) {
    if (size.kind == IconSize::Kind::None)
        return std::nullopt;
    // Only 1 to 5 digits with no leading zero pass, so "0", "007" and "100000" give no box; "48"
    // gives 48x48.
    static const QRegularExpression plainNumber(QStringLiteral("^([1-9][0-9]{0,4})$"));
    static const QRegularExpression widthByHeight(
        QStringLiteral("^([1-9][0-9]{0,4})x([1-9][0-9]{0,4})$"));
    if (const auto m = plainNumber.match(size.text); m.hasMatch()) {
        const int n = m.captured(1).toInt();
        return QSize(n, n);
    }
    if (const auto m = widthByHeight.match(size.text); m.hasMatch())
        return QSize(m.captured(1).toInt(), m.captured(2).toInt());
    return std::nullopt;
}

IconSize iconSizeForOption(int option, const QString& typed) {
    // Options 1..6 take kPresetSizes[0..5]. Option 7 is the typed size. Any other option means no
    // size.
    if (option >= 1 && option <= 6)
        return IconSize::preset(kPresetSizes[option - 1]);
    if (option == 7)
        return IconSize::typed(typed);
    return IconSize::none();
}

QList<int> iconSizesUpTo(int largest) {
    QList<int> sizes;
    for (int n : kPresetSizes)
        if (n < largest)
            sizes << n;
    // The largest always ends the list, even when it is no preset. The presets below it come
    // first, in kPresetSizes order.
    sizes << largest;
    return sizes;
}

worker::Request workerRequest(const IconSize& size, const IconShape& shape) {
    worker::Request request;
    // With no size the request has no entries at all.
    if (size.kind == IconSize::Kind::None)
        return request;
    const std::optional<QSize> box = fittingBox(size);
    if (box) {
        // The hint is twice the box, so 64x48 asks for 128x96.
        request.hintWidth = std::uint32_t(2 * box->width());
        request.hintHeight = std::uint32_t(2 * box->height());
    }
    const bool square = shape.square && box;
    const int side = box ? std::max(box->width(), box->height()) : 0;
    request.transparentBackground = square;
    // Several sizes need one side to count down from; "64x48" gives one picture as it is.
    const bool several = shape.severalSizes && box && box->width() == box->height();
    if (!several) {
        // A typed size goes to the converter as typed, unless the square needs it to fit.
        const std::string resize = size.kind == IconSize::Kind::Preset ? geometry(side, side)
                                   : square ? geometry(box->width(), box->height())
                                            : size.text.toStdString();
        // The second field is the square's side, or 0 when the icon is not squared.
        request.entries.push_back({resize, std::uint32_t(square ? side : 0)});
        return request;
    }
    for (int n : iconSizesUpTo(side))
        request.entries.push_back({geometry(n, n), std::uint32_t(square ? n : 0)});
    return request;
}
