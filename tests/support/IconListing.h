#pragma once

#include <QList>
#include <QSize>
#include <QString>

// What icotool, a reader apart from ours, lists of an icon: one line per picture
// ("--icon --index=1 --width=16 --height=12 ..."). Empty when it cannot read the icon.
QString iconListing(const QString& icon);

// The size of every picture of an icon, in icotool's order; empty when it cannot read the icon.
QList<QSize> iconPictureSizes(const QString& icon);
