#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <optional>

// A square icon edge in pixels, 1 to 1024, from a decimal argument; nothing otherwise.
std::optional<int> parse_icon_size(const QString& text);

// The picture at `size` x `size`: the image of exactly that size where the icon file has one,
// otherwise the nearest larger image scaled down (or the largest scaled up), smoothly.
// `images` must not be empty.
QImage icon_at_size(const QList<QImage>& images, int size);
