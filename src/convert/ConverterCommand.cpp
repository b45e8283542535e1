#include "ConverterCommand.h"

#include <QRegularExpression>
#include <QSize>

#include <algorithm>

namespace {
const QString kFromStandardInput = QStringLiteral("-");
const QString kIconToStandardOutput = QStringLiteral("ico:-");

QString geometry(int width, int height) {
    return QStringLiteral("%1x%2").arg(width).arg(height);
}

QStringList squareMargins(int side) {
    return {QStringLiteral("-gravity"), QStringLiteral("center"), QStringLiteral("-extent"),
            geometry(side, side)};
}

QStringList decoderHint(const QSize& box) {
    return {QStringLiteral("-define"),
            QStringLiteral("jpeg:size=") + geometry(2 * box.width(), 2 * box.height())};
}

// One picture of the icon: the source resized to fit the box, squared when asked.
QStringList onePicture(const QString& resize, int squareSide) {
    QStringList arguments{QStringLiteral("-resize"), resize};
    if (squareSide > 0)
        arguments += squareMargins(squareSide);
    return arguments;
}
} // namespace

std::optional<QSize> fittingBox(const IconSize& size) {
    if (size.kind == IconSize::Kind::None)
        return std::nullopt;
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
    sizes << largest;
    return sizes;
}

QStringList converterArguments(const IconSize& size, const IconShape& shape, bool jpegSource) {
    const std::optional<QSize> box = fittingBox(size);
    QStringList arguments;
    if (jpegSource && box)
        arguments += decoderHint(*box);
    arguments << kFromStandardInput;
    if (size.kind == IconSize::Kind::None) {
        arguments << kIconToStandardOutput;
        return arguments;
    }
    const bool square = shape.square && box;
    const int side = box ? std::max(box->width(), box->height()) : 0;
    if (square)
        arguments << QStringLiteral("-background") << QStringLiteral("none");
    // Several sizes need one side to count down from; "64x48" gives one picture as it is.
    const bool several = shape.severalSizes && box && box->width() == box->height();
    if (!several) {
        // A typed size goes to the converter as typed, unless the square needs it to fit.
        const QString resize = size.kind == IconSize::Kind::Preset ? geometry(side, side)
                               : square ? geometry(box->width(), box->height())
                                        : size.text;
        arguments += onePicture(resize, square ? side : 0);
    } else {
        for (int n : iconSizesUpTo(side)) {
            arguments << QStringLiteral("(") << QStringLiteral("-clone") << QStringLiteral("0");
            arguments += onePicture(geometry(n, n), square ? n : 0);
            arguments << QStringLiteral(")");
        }
        arguments << QStringLiteral("-delete") << QStringLiteral("0");
    }
    arguments << kIconToStandardOutput;
    return arguments;
}

bool looksLikeJpeg(const QByteArray& bytes) {
    return bytes.startsWith(QByteArrayLiteral("\xFF\xD8\xFF"));
}
