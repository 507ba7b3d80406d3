/*
 * Animates a sheet flying between two folders. Each timer tick steps the frame number and asks for
 * a repaint; the painting works out every position from that number and the width, so it can be
 * repeated at any time.
 */
#include "forms/widgets/copyanimation.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace {

void drawFolder(QPainter &painter, const QRectF &box)
{
    painter.setPen(QPen(QColor(0xa7, 0x79, 0x1f), 1.2));
    painter.setBrush(QColor(0xdc, 0xa5, 0x35));
    QPainterPath back;
    back.moveTo(box.left(), box.top() + 4);
    back.lineTo(box.left() + box.width() * 0.35, box.top() + 4);
    back.lineTo(box.left() + box.width() * 0.42, box.top() + 8);
    back.lineTo(box.right(), box.top() + 8);
    back.lineTo(box.right(), box.bottom());
    back.lineTo(box.left(), box.bottom());
    back.closeSubpath();
    painter.drawPath(back);
    // The front panel is painted last and covers the back below its tab.
    painter.setBrush(QColor(0xf2, 0xc1, 0x4e));
    painter.drawRect(QRectF(box.left(), box.top() + 14, box.width(), box.height() - 14));
}

} // namespace

CopyAnimation::CopyAnimation(QWidget *parent) : QWidget(parent)
{
    connect(&m_timer, &QTimer::timeout, this, &CopyAnimation::advance);
    // Frames 0 to 34 at 60 ms make a round of about 2.1 seconds.
    m_timer.start(60);
}

void CopyAnimation::advance()
{
    m_frame = m_frame >= StopFrame ? 0 : m_frame + 1;
    update();
}

void CopyAnimation::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF from(30, 18, 44, 34);
    // 74 is the folder's width of 44 plus the same 30 margin as on the left.
    const QRectF to(width() - 74, 18, 44, 34);
    drawFolder(painter, from);
    drawFolder(painter, to);

    // The sheet travels on an arc between the two folders.
    const double t = static_cast<double>(m_frame) / StopFrame;
    const double x = from.center().x() + (to.center().x() - from.center().x()) * t;
    // y grows downwards, so subtracting lifts the sheet: 32 at both ends, 14 halfway.
    const double y = 32 - std::sin(t * 3.14159265358979) * 18;
    painter.save();
    // Moving the origin first makes the sheet turn about its own centre.
    painter.translate(x, y);
    painter.rotate(-25 + 50 * t);
    painter.setPen(QPen(QColor(0x6f, 0x77, 0x82), 1));
    painter.setBrush(Qt::white);
    painter.drawRect(QRectF(-7, -9, 14, 18));
    painter.setPen(QPen(QColor(0x9a, 0xa3, 0xae), 1));
    for (int line = 0; line < 3; ++line)
        painter.drawLine(QPointF(-4, -4 + line * 4), QPointF(4, -4 + line * 4));
    painter.restore();
}
