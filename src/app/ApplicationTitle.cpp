/*
 * Drops the name's last word, then more while over 40 characters: "Brindlewick Icon Maker" gives
 * "Brindlewick Icon".
 */
#include "ApplicationTitle.h"

QString applicationTitleFor(const QString& productName) {
    QString title = productName;
    int blank = int(title.lastIndexOf(QLatin1Char(' ')));
    if (blank < 0)
        return title; // a single word stays whole
    do {
        title = title.left(blank);
        blank = int(title.lastIndexOf(QLatin1Char(' ')));
    } while (title.size() > 40 && blank >= 0);
    return title;
}
