#pragma once

#include <QString>

// "Brindlewick" -> the title every box without one of its own carries: the product name loses
// its last word, and more while it is longer than 40 characters; a single word stays whole.
QString applicationTitleFor(const QString& productName);
