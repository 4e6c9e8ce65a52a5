#include "patterns/percentile.h"

#include <cmath>

double percentile_of_sorted(std::span<const double> sorted, double p) {
    const double rank = static_cast<double>(sorted.size() - 1) * p;
    const auto below = static_cast<std::size_t>(std::floor(rank));
    if (below + 1 >= sorted.size()) return sorted[below];
    return sorted[below] +
           (rank - static_cast<double>(below)) * (sorted[below + 1] - sorted[below]);
}
