#pragma once

#include <QtGlobal>
#include <vector>

// Where what a chart was given falls on screen: the range and size of each plot in quarter
// pixels, the points of each line it was handed (or that the line is hidden) in whole pixels, as
// lines are drawn without antialiasing, and anything else that shows (a title, a mode). Two charts
// given the same outline paint the same picture. A chart builds it from what it was given, compares
// it with the one it last painted and skips a paint that would change nothing, such as a followed
// row far out in a long view.
class PlotOutline {
public:
    // A plot of `width` × `height` pixels showing keys [key_from, key_to] and values
    // [value_from, value_to]; lines begun after it are placed in it.
    void add_plot(double key_from, double key_to, double value_from, double value_to, int width,
                  int height);
    // A line of the last plot; a hidden one shows nothing of its points.
    void begin_line(bool visible);
    // A point of the line begun last; a value that is not a number breaks the line.
    void add_point(double key, double value);
    // Anything else that shows.
    void add(qint64 value) { values_.push_back(value); }

    bool operator==(const PlotOutline& other) const { return values_ == other.values_; }
    void clear() { values_.clear(); }

private:
    std::vector<qint64> values_;
    double key_from_ = 0;
    double value_from_ = 0;
    double key_scale_ = 0;  // pixels per unit
    double value_scale_ = 0;
    bool line_visible_ = true;
};
