#pragma once

#include <cmath>

// The classic conversion to a whole number: to the nearest, halves to the even neighbour
// (2.5 -> 2, 3.5 -> 4). The default floating-point rounding mode does exactly that.
inline double roundHalfToEven(double value) {
    return std::nearbyint(value);
}
