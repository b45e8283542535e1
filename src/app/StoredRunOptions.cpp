/*
 * Reads the stored choices into what a run needs: its options, output folder, save rule and icon
 * size. storedSaveRule builds on storedOutputFolder and catches its error. storedIconSize maps the
 * stored size option through iconSizeForOption.
 */
#include "StoredRunOptions.h"

#include "platform/Environment.h"
#include "platform/RuntimeError.h"
#include "platform/ShellFolders.h"
#include "settings/Settings.h"

RunOptions storedRunOptions(const Environment& environment) {
    RunOptions options;
    options.shape.severalSizes = Settings::usable(Settings::Keys::SeveralSizes);
    options.shape.square = Settings::usable(Settings::Keys::SquareIcons);
    options.converters = convertersAtOnce(Settings::usable(Settings::Keys::OneAtATime));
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
    const bool beside = Settings::usable(Settings::Keys::SaveBeside);
    // While beside is on, toFolder is forced off, so the two never both hold.
    const bool toFolder = Settings::usable(Settings::Keys::SaveToFolder) && !beside;
    QString folder;
    try {
        folder = storedOutputFolder(environment);
    } catch (const RuntimeError&) {
        // No folder to go to; a run says so when it needs one.
    }
    // The folder is "" here when storedOutputFolder raised.
    return SaveRule::fromOptions(toFolder, beside, folder);
}

IconSize iconSizeForOption(int option, const QString& typed) {
    // Options 1 to 6 index kPresetSizes from zero, so option 3 gives kPresetSizes[2]; 0, a
    // negative option or one above 7 gives no size.
    if (option >= 1 && option < kTypedSizeOption)
        return IconSize::preset(kPresetSizes[option - 1]);
    if (option == kTypedSizeOption)
        return IconSize::typed(typed);
    return IconSize::none();
}

IconSize storedIconSize() {
    return iconSizeForOption(Settings::usable(Settings::Keys::IconSize),
                             Settings::get(Settings::Keys::TypedSize));
}
