#include "Rounding.h"

#include "RuntimeError.h"

#include <cmath>

int roundedWithin(double value, int lowest, int highest) {
    // The default floating-point rounding mode takes halves to the even neighbour.
    const double rounded = std::nearbyint(value);
    if (!std::isfinite(rounded) || rounded < lowest || rounded > highest)
        raiseError(ErrorNumber::Overflow);
    return static_cast<int>(rounded);
}
