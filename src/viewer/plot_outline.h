#pragma once

#include <QtGlobal>
#include <vector>

class QCustomPlot;

// Where a plot's axes, visible lines and items fall on screen, in quarter pixels, with the
// lines' names: two plots with the same outline paint the same picture. Charts compare it with
// the one last painted and skip a paint that would change nothing, such as a followed row far out
// in a long view.
std::vector<qint64> plot_outline(const QCustomPlot& plot);
