/*
 * Turns typed sizes into IconSize values and gives the box the largest picture must fit in.
 * parseTypedSize is the one check behind both isUsableSize and fittingBox, so a typed size is
 * judged the same way everywhere. It hands back the text rebuilt from the numbers it read, which
 * is why fittingBox can simply split that text on 'x'.
 */
#include "IconSize.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QStringList>

std::optional<IconSize> parseTypedSize(const QString& text) {
    // At most three digits per side keep toInt in range. Leading zeros and blanks pass and are
    // dropped when the text is rebuilt: " 064x048 " becomes "64x48".
    static const QRegularExpression form(
        QStringLiteral("^\\s*([0-9]{1,3})(?:x([0-9]{1,3}))?\\s*$"));
    const auto m = form.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const int width = m.captured(1).toInt();
    const int height = m.captured(2).isEmpty() ? width : m.captured(2).toInt();
    for (int side : {width, height})
        if (side < 1 || side > kLargestIconSide)
            return std::nullopt;
    return IconSize::typed(m.captured(2).isEmpty() ? QString::number(width)
                                                   : QString::number(width) + QLatin1Char('x') +
                                                         QString::number(height));
}

QString allowedSizeForms() {
    return QCoreApplication::translate("IconSize",
                                       "A size is a whole number from 1 to %1, or a width and a "
                                       "height such as 64x48, each from 1 to %1.")
        .arg(kLargestIconSide);
}

bool isUsableSize(const IconSize& size) {
    return size.kind != IconSize::Kind::Typed || parseTypedSize(size.text).has_value();
}

std::optional<QSize> fittingBox(const IconSize& size) {
    if (size.kind == IconSize::Kind::None)
        return std::nullopt;
    if (size.kind == IconSize::Kind::Preset)
        return QSize(size.text.toInt(), size.text.toInt());
    const std::optional<IconSize> typed = parseTypedSize(size.text);
    if (!typed)
        return std::nullopt;
    const QStringList sides = typed->text.split(QLatin1Char('x'));
    return QSize(sides.first().toInt(), sides.last().toInt());
}

// Takes every shell size below largest, then largest itself. For 50 that gives 16 20 24 32 40 48
// 50; for 48 the shell size 48 is not repeated.
QList<int> iconSizesUpTo(int largest) {
    QList<int> sizes;
    for (int n : kShellSizes)
        if (n < largest)
            sizes << n;
    sizes << largest;
    return sizes;
}
