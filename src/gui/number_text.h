// How the page writes a measured value. Values of 1 and more keep the written form, a fixed
// number of decimals; smaller ones keep three significant digits, so that a gas cooled to
// T = 0.005 reads "0.00500" and not "0.00", which would say it had stopped.
#pragma once

#include <QString>
#include <algorithm>
#include <cmath>

namespace statphys {

inline QString number_text(double value, int decimals = 2) {
    const double a = std::abs(value);
    if (!(a > 0.0) || !std::isfinite(a) || a >= 1.0) return QString::number(value, 'f', decimals);
    // The leading digit's place below the point (0.005 → 3) and two digits after it, taken
    // after rounding to three digits, which may carry into the next place (0.0009996 reads
    // 0.00100, and 0.9996 reads 1.00 as the larger values do).
    int lead = -static_cast<int>(std::floor(std::log10(a)));
    const double scale = std::pow(10.0, lead + 2);
    const double rounded = std::round(a * scale) / scale;
    if (rounded >= 1.0) return QString::number(value, 'f', decimals);
    lead = -static_cast<int>(std::floor(std::log10(rounded)));
    return QString::number(value, 'f', std::max(decimals, lead + 2));
}

}  // namespace statphys
