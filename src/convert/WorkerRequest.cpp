#include "WorkerRequest.h"

#include <QSize>

#include <algorithm>
#include <string>

namespace {
std::string geometry(int width, int height) {
    return std::to_string(width) + 'x' + std::to_string(height);
}
} // namespace

worker::Request workerRequest(const IconSize& size, const IconShape& shape) {
    worker::Request request;
    if (size.kind == IconSize::Kind::None)
        return request;
    const std::optional<QSize> box = fittingBox(size);
    if (box) {
        request.hintWidth = std::uint32_t(2 * box->width());
        request.hintHeight = std::uint32_t(2 * box->height());
    }
    const bool square = shape.square && box;
    const int side = box ? std::max(box->width(), box->height()) : 0;
    request.transparentBackground = square;
    // Several sizes need one side to count down from; "64x48" gives one picture
    // as it is.
    const bool several = shape.severalSizes && box && box->width() == box->height();
    if (!several) {
        // A size the converter cannot use still reaches it, which refuses it in its
        // own words.
        const std::string resize =
            box ? geometry(box->width(), box->height()) : size.text.toStdString();
        request.entries.push_back({resize, std::uint32_t(square ? side : 0)});
        return request;
    }
    for (int n : iconSizesUpTo(side))
        request.entries.push_back({geometry(n, n), std::uint32_t(square ? n : 0)});
    return request;
}
