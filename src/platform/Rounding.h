#pragma once

#include <limits>

// The classic conversion to a whole number: to the nearest, halves to the even neighbour
// (2.5 -> 2, 3.5 -> 4), within [lowest, highest]. A result outside that range, or a value that
// is not a number at all, raises error 6 (overflow).
int roundedWithin(double value, int lowest, int highest);

// The same within the whole range of an int.
inline int roundToLong(double value) {
    return roundedWithin(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
}
