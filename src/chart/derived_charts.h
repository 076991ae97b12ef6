// Charts derived from natal charts: composite, draconic, heliocentric, harmonic, and the
// monthly sign forecast chart.
#pragma once

#include "chart/chart.h"

namespace orbisk::chart {

// Midpoints of the two charts' bodies, angles and cusps; no instant and no place of its own.
Chart compositeChart(const Chart& a, const Chart& b);
// The zodiac re-zeroed on the mean North Node of the chart's instant.
Chart draconicChart(const Chart& chart);
// Mercury .. Pluto with Earth in the Sun's place, seen from the Sun; no houses of its own.
Chart heliocentricChart(Instant birth);
// The harmonic number as used: rounded, clamped to 1 .. 32 (1 for a value that is no number).
int harmonicNumber(double n);
// Every longitude multiplied by the harmonic number; whole-sign houses from the new Ascendant.
Chart harmonicChart(const Chart& chart, double n);
// A general chart for a sign and month: whole-sign houses from the sign, planets at 12:00
// UTC of the month's first day. Month 1..12.
Chart signForecastChart(int sign, int month, int year);

}  // namespace orbisk::chart
