#include "StoredRunOptions.h"

#include "platform/Environment.h"
#include "settings/Settings.h"

RunOptions storedRunOptions(const Environment& environment) {
    RunOptions options;
    options.shape.severalSizes = Settings::readOr(Settings::severalSizes, false);
    options.shape.square = Settings::readOr(Settings::squareIcons, false);
    options.converters = convertersAtOnce(Settings::readOr(Settings::oneAtATime, false));
    options.pollIntervalMs = environment.pollIntervalMs;
    return options;
}

IconSize storedIconSize() {
    return iconSizeForOption(Settings::readOr(Settings::iconSize, 2), Settings::userSize());
}
