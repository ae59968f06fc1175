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

// A measured value with its standard error, both written to the place of the error's last
// significant digit: two digits when the error begins with 1 or 2, one otherwise (the error of
// an error from ten batches is a third of it, so more digits would say nothing). 0.013504 ±
// 0.000192 reads "0.01350" and "0.00019". Without a usable error the value is number_text's
// and the error empty.
struct ValueErrorText {
    QString value;
    QString error;
};

inline ValueErrorText value_error_text(double value, double error) {
    if (!std::isfinite(value) || !std::isfinite(error) || !(error > 0.0)) {
        return {number_text(value), QString()};
    }
    const int lead = static_cast<int>(std::floor(std::log10(error)));
    const double first = error / std::pow(10.0, lead);
    const int place = first < 3.0 ? lead - 1 : lead;
    // An error that rounds up to the next power (0.0996 to 0.10) keeps its place: it then
    // begins with 1 and is written, rightly, with two digits.
    const double rounded = std::round(error / std::pow(10.0, place)) * std::pow(10.0, place);
    const int decimals = std::max(0, -place);
    const double unit = std::pow(10.0, place);
    const double shown = std::round(value / unit) * unit;
    return {QString::number(shown, 'f', decimals), QString::number(rounded, 'f', decimals)};
}

}  // namespace statphys
