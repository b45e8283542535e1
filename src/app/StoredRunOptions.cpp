#include "StoredRunOptions.h"

#include "platform/Environment.h"
#include "platform/RuntimeError.h"
#include "platform/ShellFolders.h"
#include "settings/Settings.h"

RunOptions storedRunOptions(const Environment& environment) {
    RunOptions options;
    options.shape.severalSizes = Settings::getOr(Settings::Keys::SeveralSizes, false);
    options.shape.square = Settings::getOr(Settings::Keys::SquareIcons, false);
    options.converters = convertersAtOnce(Settings::getOr(Settings::Keys::OneAtATime, false));
    options.pollIntervalMs = environment.pollIntervalMs;
    return options;
}

QString storedOutputFolder(const Environment& environment) {
    // The desktop is looked for only when it is needed: a stored folder stands without one.
    if (Settings::contains(Settings::Keys::OutputFolder))
        return Settings::read(Settings::Keys::OutputFolder);
    return desktopFolderPath(environment);
}

SaveRule storedSaveRule(const Environment& environment) {
    const bool beside = Settings::getOr(Settings::Keys::SaveBeside, false);
    const bool toFolder = Settings::getOr(Settings::Keys::SaveToFolder, true) && !beside;
    QString folder;
    try {
        folder = storedOutputFolder(environment);
    } catch (const RuntimeError&) {
        // No folder to go to; a run says so when it needs one.
    }
    return SaveRule::fromOptions(toFolder, beside, folder);
}

IconSize iconSizeForOption(int option, const QString& typed) {
    if (option >= 1 && option < kTypedSizeOption)
        return IconSize::preset(kPresetSizes[option - 1]);
    if (option == kTypedSizeOption)
        return IconSize::typed(typed);
    return IconSize::none();
}

IconSize storedIconSize() {
    return iconSizeForOption(Settings::getOr(Settings::Keys::IconSize, 2),
                             Settings::get(Settings::Keys::TypedSize));
}
