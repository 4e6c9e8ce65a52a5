#pragma once

#include <span>

// The p-th quantile (0 ≤ p ≤ 1) of `sorted` (ascending, not empty) by linear interpolation
// between the closest ranks, as numpy's default: rank h = (n − 1)·p.
double percentile_of_sorted(std::span<const double> sorted, double p);
