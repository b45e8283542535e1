#pragma once

#include <QList>
#include <QSize>
#include <QString>

#include <optional>

// The largest icon size, as the size options give it.
struct IconSize {
    enum class Kind { None, Preset, Typed };
    Kind kind = Kind::None;
    QString text; // "32" for a preset, the typed text as it stands for a typed size

    static IconSize none() { return {}; }
    static IconSize preset(int pixels) { return {Kind::Preset, QString::number(pixels)}; }
    static IconSize typed(const QString& text) { return {Kind::Typed, text}; }
};

// The largest side an icon's picture may have.
inline constexpr int kLargestIconSide = 256;

// A size typed by the user or given on the command line: "N" or "WxH", each
// side a whole number from 1 to 256, blanks around it ignored. "N" means at
// most N x N keeping the picture's shape, as the presets do; "WxH" at most W x
// H. Nothing for anything else.
std::optional<IconSize> parseTypedSize(const QString& text);
// The forms parseTypedSize takes, in a sentence for messages.
QString allowedSizeForms();
// True when the size can be converted to: none, a preset, or a typed size
// parseTypedSize takes.
bool isUsableSize(const IconSize& size);

// The six preset sizes, smallest first.
inline constexpr int kPresetSizes[] = {16, 24, 32, 48, 64, 72};

// The sizes Windows' shell asks an icon for: small icons at 100 to 200 % (16, 20, 24, 32),
// large ones (32, 40, 48, 64), extra large (48, 72, 96) and jumbo (256). An icon that holds
// them is never scaled from another of its sizes.
inline constexpr int kShellSizes[] = {16, 20, 24, 32, 40, 48, 64, 72, 96, 256};

// What the icon holds besides its largest picture.
struct IconShape {
    bool severalSizes = false; // every shell size below the largest, plus the largest
    bool square = false;       // transparent margins, picture centred
};

// The box the largest picture must fit in, when the size says it: a preset or a
// typed plain number N gives N x N, a typed "WxH" gives W x H; a size
// parseTypedSize refuses and no size give nothing.
std::optional<QSize> fittingBox(const IconSize& size);

// The sizes an icon with several sizes holds for a box of the given largest
// side.
QList<int> iconSizesUpTo(int largest);
