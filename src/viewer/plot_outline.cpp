#include "viewer/plot_outline.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// A move of less than a quarter pixel does not show.
qint64 quarter_pixels(double pixels) { return std::llround(pixels * 4); }

// The lines are drawn without antialiasing, on whole pixels: a point shows on the pixel it
// rounds to.
qint64 whole_pixels(double pixels) { return std::llround(pixels); }

}  // namespace

void PlotOutline::add_plot(double key_from, double key_to, double value_from, double value_to,
                           int width, int height) {
    key_from_ = key_from;
    value_from_ = value_from;
    key_scale_ = width / std::max(key_to - key_from, 1e-9);
    value_scale_ = height / std::max(value_to - value_from, 1e-9);
    values_.insert(values_.end(),
                   {quarter_pixels(key_from * key_scale_), quarter_pixels(key_to * key_scale_),
                    quarter_pixels(value_from * value_scale_),
                    quarter_pixels(value_to * value_scale_), width, height});
}

void PlotOutline::begin_line(bool visible) {
    line_visible_ = visible;
    // Kept apart from every point: where one line ends and the next begins.
    values_.push_back(std::numeric_limits<qint64>::max() - (visible ? 0 : 1));
}

void PlotOutline::add_point(double key, double value) {
    if (!line_visible_) return;
    values_.push_back(whole_pixels((key - key_from_) * key_scale_));
    values_.push_back(std::isnan(value) ? std::numeric_limits<qint64>::min()
                                        : whole_pixels((value - value_from_) * value_scale_));
}
