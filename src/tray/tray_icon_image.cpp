#include "tray/tray_icon_image.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace {

// The number's box inside the disc, as a share of the icon: wide enough for three digits,
// tall enough that one or two read at 22 px.
constexpr double TEXT_WIDTH = 0.80;
constexpr double TEXT_HEIGHT = 0.50;

QPainterPath number_path(const QString& number, const QRectF& box) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(100);
    font.setBold(true);
    font.setStretch(QFont::Condensed);
    QPainterPath path;
    path.addText(0, 0, font, number);
    // The outline is scaled to the box, so the digits fill it whatever font size would have
    // given.
    const QRectF bounds = path.boundingRect();
    if (bounds.isEmpty()) return path;
    const double scale = std::min(box.width() / bounds.width(), box.height() / bounds.height());
    QTransform transform;
    transform.translate(box.center().x(), box.center().y());
    transform.scale(scale, scale);
    transform.translate(-bounds.center().x(), -bounds.center().y());
    return transform.map(path);
}

}  // namespace

TrayIconState tray_icon_state(const std::optional<Aqi>& aqi, bool stale, bool problem) {
    TrayIconState state;
    state.problem = problem;
    if (stale || !aqi) {
        state.number = QStringLiteral("–");
        return state;
    }
    state.category = aqi->category;
    state.number = aqi->value ? QString::number(*aqi->value) : QStringLiteral("500+");
    return state;
}

QImage paint_tray_icon(const TrayIconState& state, int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor fill(QRgb(state.category ? aqi_category_rgb(*state.category) : TRAY_ICON_GREY));
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(QRectF(0, 0, size, size));

    const bool dark = state.category && aqi_category_is_dark(*state.category);
    const QRectF box(size * (1 - TEXT_WIDTH) / 2, size * (1 - TEXT_HEIGHT) / 2, size * TEXT_WIDTH,
                     size * TEXT_HEIGHT);
    if (state.category) {
        painter.setBrush(dark ? Qt::white : Qt::black);
        painter.drawPath(number_path(state.number, box));
    } else {
        // The dash as a bar, whole pixels thick at every size.
        const double thickness = std::max(2, qRound(size * 0.12));
        painter.setBrush(Qt::white);
        painter.drawRect(
            QRectF(size * 0.25, std::round((size - thickness) / 2), size * 0.5, thickness));
    }

    if (state.problem) {
        const double mark = size * 0.36;
        const QRectF dot(size - mark, 0, mark, mark);
        painter.setBrush(Qt::black);
        painter.drawEllipse(dot);
        painter.setBrush(Qt::white);
        painter.drawEllipse(dot.adjusted(mark * 0.25, mark * 0.25, -mark * 0.25, -mark * 0.25));
    }
    return image;
}

QIcon tray_icon(const TrayIconState& state) {
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64}) {
        icon.addPixmap(QPixmap::fromImage(paint_tray_icon(state, size)));
    }
    return icon;
}
