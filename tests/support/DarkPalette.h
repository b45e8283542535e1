/*
 * Builds a fixed dark QPalette that tests can install in place of the desktop's own.
 */
#pragma once

#include <QColor>
#include <QPalette>

// A dark desktop palette, as a dark theme hands one to every program: light texts on dark
// backgrounds in every role and state.
inline QPalette darkDesktopPalette() {
    const QColor light(0xee, 0xee, 0xee);
    const QColor dim(0x88, 0x88, 0x88);
    // QPalette(button, window) derives every other role from these two colours. The loop below
    // overrides the text, base, highlight, tool-tip and link roles and leaves the rest as derived.
    QPalette p(QColor(0x3c, 0x3c, 0x3c), QColor(0x2b, 0x2b, 0x2b));
    // Every group is set explicitly so inactive and disabled widgets also get these colours; only
    // Disabled gets the dim text.
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const QColor text = group == QPalette::Disabled ? dim : light;
        p.setColor(group, QPalette::WindowText, text);
        p.setColor(group, QPalette::Text, text);
        p.setColor(group, QPalette::ButtonText, text);
        p.setColor(group, QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
        p.setColor(group, QPalette::AlternateBase, QColor(0x26, 0x26, 0x26));
        p.setColor(group, QPalette::Highlight, QColor(0x3d, 0xae, 0xe9));
        p.setColor(group, QPalette::HighlightedText, QColor(0x10, 0x10, 0x10));
        p.setColor(group, QPalette::ToolTipBase, QColor(0x31, 0x36, 0x3b));
        p.setColor(group, QPalette::ToolTipText, light);
        p.setColor(group, QPalette::PlaceholderText, dim);
        p.setColor(group, QPalette::BrightText, Qt::white);
        p.setColor(group, QPalette::Link, QColor(0x29, 0x80, 0xb9));
    }
    return p;
}
