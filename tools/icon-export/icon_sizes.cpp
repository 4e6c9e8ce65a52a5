#include "icon_sizes.h"

#include <algorithm>

namespace {

int edge(const QImage& image) { return std::max(image.width(), image.height()); }

}  // namespace

std::optional<int> parse_icon_size(const QString& text) {
    bool ok = false;
    const int size = text.toInt(&ok, 10);
    if (!ok || size < 1 || size > 1024) return std::nullopt;
    return size;
}

QImage icon_at_size(const QList<QImage>& images, int size) {
    // Scaling down loses less than scaling up: the smallest image at least that large, else the
    // largest one.
    const QImage* best = nullptr;
    for (const QImage& image : images) {
        if (edge(image) >= size && (!best || edge(image) < edge(*best))) best = &image;
    }
    if (!best) {
        best =
            &*std::max_element(images.begin(), images.end(),
                               [](const QImage& a, const QImage& b) { return edge(a) < edge(b); });
    }
    if (best->width() == size && best->height() == size) return *best;
    return best->scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}
