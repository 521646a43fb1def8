#pragma once

#include <QString>
#include <optional>

// Seismic intensities as the Japan Meteorological Agency's messages code them:
// 10 for 震度1 up to 70 for 震度7, 45/50 and 55/60 for the lower and upper
// halves of 5 and 6.
namespace IntensityScale {
inline constexpr int Unknown = -1;
inline constexpr int Three = 30;
// A place where at least 5弱 is estimated but no reading has come in.
inline constexpr int FiveLowerOrMoreUnread = 46;
} // namespace IntensityScale

// "1" ... "4", "5弱", "5強", "6弱", "6強", "7" (and "0" for 震度0); the empty
// text for a code that is no intensity.
QString IntensityText(int scale);

// Whether the code is one IntensityText writes.
bool IsIntensityScale(int scale);

// The code of an intensity as a person writes it: "3", "震度3", "5弱", "震度6強".
// None for anything else.
std::optional<int> IntensityScaleFromText(const QString &text);
