/*
 * Draws the program's pictures with QPainter around one clock face, shared by the program icon,
 * the maker logo and the warning sign. DrawClockFace draws at any centre and radius, with pen
 * widths scaled to the radius but given a floor so small sizes stay visible. ProgramIconImage
 * renders it into a transparent square image, and ProgramIcon collects four sizes. The two widgets
 * draw it into their own rectangles on each paint, and the logo's lettering is coloured by
 * ReadableOn against the widget's background role.
 */
#include "artwork.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <cmath>
#include <numbers>

#include "maker_info.h"
#include "ui/latin1.h"
#include "ui/readable_ink.h"

namespace {

const QColor kNavy(0x1c, 0x3a, 0x6b);
const QColor kTeal(0x1f, 0x8a, 0x8a);

// Hands at ten past ten, the way clocks are shown in catalogues.
void DrawClockFace(QPainter& painter, QPointF centre, double radius, const QColor& ring) {
    // The floors keep thin pens visible: at 16 pixels the icon's radius is 6.72, so the ring would
    // be 1.08 wide but is drawn 1.5 wide.
    painter.setPen(QPen(ring, std::max(1.5, radius * 0.16)));
    painter.setBrush(Qt::white);
    painter.drawEllipse(centre, radius, radius);

    painter.setPen(QPen(ring, std::max(1.0, radius * 0.07), Qt::SolidLine, Qt::RoundCap));
    for (int hour = 0; hour < 12; ++hour) {
        // Each hour is pi/6 (30 degrees) clockwise from twelve; sin and -cos turn that into a
        // screen direction with y growing downward. Marks at 12, 3, 6 and 9 start at 0.66 of the
        // radius, the rest at 0.76, so the quarter marks are longer.
        const double angle = hour * std::numbers::pi / 6;
        const double inner = hour % 3 == 0 ? 0.66 : 0.76;
        const QPointF direction(std::sin(angle), -std::cos(angle));
        painter.drawLine(centre + direction * radius * inner, centre + direction * radius * 0.84);
    }

    auto hand = [&](double turns, double length, double width) {
        const double angle = turns * 2 * std::numbers::pi;
        painter.setPen(QPen(Qt::black, width, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(centre, centre + QPointF(std::sin(angle), -std::cos(angle)) * radius * length);
    };
    // The hour hand is at 10.17/12 of a turn (about 305 degrees, just past ten); the minute hand
    // is at 10/60 of a turn (60 degrees, on the two).
    hand(10.17 / 12, 0.5, std::max(1.5, radius * 0.12));
    hand(10.0 / 60, 0.72, std::max(1.0, radius * 0.08));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xc0, 0x39, 0x2b));
    painter.drawEllipse(centre, radius * 0.08, radius * 0.08);
}

}  // namespace

QImage ProgramIconImage(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The radius leaves 8% of the size as margin: at 32 pixels the radius is 16 - 2.56 = 13.44, so
    // the ring's 2.15-pixel pen stays inside the image.
    DrawClockFace(painter, QPointF(size / 2.0, size / 2.0), size / 2.0 - size * 0.08, kNavy);
    // The painter is ended before the image is returned, so all drawing is finished on it.
    painter.end();
    return image;
}

QIcon ProgramIcon() {
    QIcon icon;
    for (int size : {16, 32, 48, 64}) icon.addPixmap(QPixmap::fromImage(ProgramIconImage(size)));
    return icon;
}

MakerLogo::MakerLogo(QWidget* parent) : QWidget(parent) {}

QColor MakerLogo::NameInk() const {
    return ReadableOn(kNavy, palette().color(backgroundRole()));
}

QColor MakerLogo::TagInk() const {
    return ReadableOn(kTeal.darker(130), palette().color(backgroundRole()));
}

void MakerLogo::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The one-pixel inset keeps antialiased edges from being cut at the widget's border.
    const QRectF area = QRectF(rect()).adjusted(1, 1, -1, -1);

    // The clock's diameter is the area's height less two pixels, and it sits one pixel from the
    // left, leaving the rest of the width for the lettering.
    const double radius = area.height() / 2 - 1;
    DrawClockFace(painter, QPointF(area.left() + radius + 1, area.center().y()), radius, kNavy);

    // The name fills the rest, with a thin rule and a small line under it.
    const QRectF textArea(area.left() + 2 * radius + area.height() * 0.2, area.top(),
                          area.right() - (area.left() + 2 * radius + area.height() * 0.2), area.height());
    QFont nameFont(QStringLiteral("DejaVu Serif"));
    // The style hint lets another serif face stand in where the named font is not installed.
    nameFont.setStyleHint(QFont::Serif);
    nameFont.setBold(true);
    nameFont.setLetterSpacing(QFont::PercentageSpacing, 104);
    // The name starts at 46% of the height, never under 6 pixels: a 40-pixel widget (area 38)
    // starts at 17 pixels.
    nameFont.setPixelSize(std::max(6, static_cast<int>(area.height() * 0.46)));
    const QString name = FromLatin1(maker::kName).toUpper();
    // Shrink the name until it fits the width.
    while (nameFont.pixelSize() > 6 && QFontMetricsF(nameFont).horizontalAdvance(name) > textArea.width()) {
        // The 6-pixel floor ends the loop even when the name is still wider than the text area.
        nameFont.setPixelSize(nameFont.pixelSize() - 1);
    }
    painter.setFont(nameFont);
    painter.setPen(NameInk());
    // The name fills the top 62% aligned to its bottom, so it stands just above the rule at 68%.
    const QRectF nameRect(textArea.left(), textArea.top(), textArea.width(), textArea.height() * 0.62);
    painter.drawText(nameRect, Qt::AlignLeft | Qt::AlignBottom, name);

    const double ruleY = textArea.top() + textArea.height() * 0.68;
    painter.setPen(QPen(kTeal, std::max(1.0, area.height() * 0.045)));
    // The rule is measured with the final font size, so it is exactly as long as the name drawn.
    painter.drawLine(QPointF(textArea.left(), ruleY),
                     QPointF(textArea.left() + QFontMetricsF(nameFont).horizontalAdvance(name), ruleY));

    QFont tagFont(QStringLiteral("DejaVu Sans"));
    tagFont.setStyleHint(QFont::SansSerif);
    tagFont.setLetterSpacing(QFont::PercentageSpacing, 130);
    // The tag starts at 17% of the height, never under 5 pixels, and shrinks the same way as the
    // name.
    tagFont.setPixelSize(std::max(5, static_cast<int>(area.height() * 0.17)));
    const QString tag = QStringLiteral("TIME SYSTEMS");
    while (tagFont.pixelSize() > 5 && QFontMetricsF(tagFont).horizontalAdvance(tag) > textArea.width()) {
        tagFont.setPixelSize(tagFont.pixelSize() - 1);
    }
    painter.setFont(tagFont);
    painter.setPen(TagInk());
    // The tag's box begins 4% of the height below the rule and reaches the bottom of the area.
    painter.drawText(
        QRectF(textArea.left(), ruleY + area.height() * 0.04, textArea.width(), area.bottom() - ruleY),
        Qt::AlignLeft | Qt::AlignTop, tag);
}

WarningPicture::WarningPicture(QWidget* parent) : QWidget(parent) {}

void WarningPicture::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = QRectF(rect()).adjusted(3, 3, -3, -3);
    // The side is limited both by the width and by the height the triangle needs (side times
    // sqrt(3)/2): in a 100 by 60 area the height allows a side of 69.3, giving a triangle 60 high.
    const double side = std::min(area.width(), area.height() * 2 / std::sqrt(3.0));
    const double height = side * std::sqrt(3.0) / 2;
    // The triangle is centred on the area, with its apex above the centre and its base below.
    const QPointF top(area.center().x(), area.center().y() - height / 2);
    const QPointF left(area.center().x() - side / 2, area.center().y() + height / 2);
    const QPointF right(area.center().x() + side / 2, area.center().y() + height / 2);

    QPainterPath triangle;
    triangle.moveTo(top);
    triangle.lineTo(right);
    triangle.lineTo(left);
    triangle.closeSubpath();
    // Round joins keep the corners inside the widget, where sharp miters could stick out.
    painter.setPen(QPen(QColor(0x30, 0x30, 0x30), std::max(2.0, side * 0.05), Qt::SolidLine, Qt::RoundCap,
                        Qt::RoundJoin));
    painter.setBrush(QColor(0xf5, 0xc2, 0x18));
    painter.drawPath(triangle);

    // A clock in the lower part of the triangle: the sign is about time.
    const double radius = side * 0.2;
    // For a side of 69.3 the clock has radius 13.9 and its centre lies 19.8 pixels above the base.
    DrawClockFace(painter, QPointF(top.x(), left.y() - height * 0.33), radius, QColor(0x30, 0x30, 0x30));
}
