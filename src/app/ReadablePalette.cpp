/*
 * Builds one fixed light palette from a table of roles, each giving one colour for the Active and
 * Inactive states and one for Disabled, and installs it on the application and on tool tips.
 * readablePalette can be called on its own, but useReadablePaletteEverywhere must wait until the
 * application object exists.
 */
#include "ReadablePalette.h"

#include <QApplication>
#include <QToolTip>

QPalette readablePalette() {
    const QColor white(Qt::white);
    const QColor black(Qt::black);
    // Dark enough on white and on the button face to read, light enough to look disabled.
    const QColor disabledText(0x6e, 0x6e, 0x6e);
    const QColor buttonFace(0xef, 0xef, 0xef);
    // One row of the table: the role, the colour used whenever the widget is enabled, and the
    // colour used when it is disabled.
    struct Role {
        QPalette::ColorRole role;
        QColor active;
        QColor disabled;
    };
    const Role roles[] = {
        {QPalette::Window, white, white},
        {QPalette::WindowText, black, disabledText},
        {QPalette::Base, white, QColor(0xf4, 0xf4, 0xf4)},
        {QPalette::AlternateBase, QColor(0xf7, 0xf7, 0xf7), QColor(0xf7, 0xf7, 0xf7)},
        {QPalette::Text, black, disabledText},
        {QPalette::PlaceholderText, QColor(0x6e, 0x6e, 0x6e), QColor(0x9a, 0x9a, 0x9a)},
        {QPalette::Button, buttonFace, buttonFace},
        {QPalette::ButtonText, black, disabledText},
        {QPalette::BrightText, white, white},
        {QPalette::Light, white, white},
        {QPalette::Midlight, QColor(0xe3, 0xe3, 0xe3), QColor(0xe3, 0xe3, 0xe3)},
        {QPalette::Mid, QColor(0xb8, 0xb8, 0xb8), QColor(0xb8, 0xb8, 0xb8)},
        {QPalette::Dark, QColor(0x9f, 0x9f, 0x9f), QColor(0xbe, 0xbe, 0xbe)},
        {QPalette::Shadow, QColor(0x76, 0x76, 0x76), QColor(0xb1, 0xb1, 0xb1)},
        {QPalette::Highlight, QColor(0x30, 0x8c, 0xc6), QColor(0x91, 0x91, 0x91)},
        {QPalette::HighlightedText, white, white},
        {QPalette::Link, QColor(0x00, 0x00, 0xee), QColor(0x6e, 0x6e, 0xb0)},
        {QPalette::LinkVisited, QColor(0x55, 0x1a, 0x8b), QColor(0x90, 0x70, 0xa8)},
        {QPalette::ToolTipBase, QColor(0xff, 0xff, 0xdc), QColor(0xff, 0xff, 0xdc)},
        {QPalette::ToolTipText, black, black},
    };
    // Starts from a default-constructed palette, so any role the table leaves out keeps that
    // palette's colour.
    QPalette palette;
    // Inactive gets the active colour, so a window that loses focus looks exactly like the focused
    // one; only Disabled differs.
    for (const Role& r : roles) {
        palette.setColor(QPalette::Active, r.role, r.active);
        palette.setColor(QPalette::Inactive, r.role, r.active);
        palette.setColor(QPalette::Disabled, r.role, r.disabled);
    }
    return palette;
}

void useReadablePaletteEverywhere() {
    const QPalette palette = readablePalette();
    // Set once at the application level, so later widgets and dialogs take it without being told.
    QApplication::setPalette(palette);
    // Tool tips keep a palette of their own.
    QToolTip::setPalette(palette);
}
