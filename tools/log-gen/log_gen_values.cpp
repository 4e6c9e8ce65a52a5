#include "log_gen_values.h"

#include <cmath>
#include <numbers>

namespace {

// A small fixed hash, so every run writes the same log.
std::uint32_t noise(qint64 index) {
    auto x = static_cast<std::uint64_t>(index) * 0x9E3779B97F4A7C15ULL;
    x ^= x >> 29;
    x *= 0xBF58476D1CE4E5B9ULL;
    x ^= x >> 32;
    return static_cast<std::uint32_t>(x);
}

QString whole(double value) { return QString::number(static_cast<int>(std::lround(value))); }

}  // namespace

PMReading generated_reading(qint64 index, int secs_of_day) {
    // Cleanest in the afternoon, worst in the early morning.
    const double phase = 2 * std::numbers::pi * secs_of_day / 86400.0;
    const double pm25 = 14 + 10 * std::cos(phase - 1.0) + (noise(index) % 700) / 100.0;
    const double pm1 = pm25 * 0.7;
    const double pm10 = pm25 * 1.4 + (noise(index + 1) % 500) / 100.0;
    // Above about 30 the ATM series reads lower than STD, as the sensor's do.
    const auto atm = [](double std_value) {
        return std_value <= 30 ? std_value : 30 + (std_value - 30) * 0.66;
    };
    return {whole(pm1),      whole(pm25),      whole(pm10),
            whole(atm(pm1)), whole(atm(pm25)), whole(atm(pm10))};
}
