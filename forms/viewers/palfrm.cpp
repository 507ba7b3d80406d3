/*
 * Paints a palette as square cells and turns mouse positions back into colour indexes. Painting,
 * hit testing and cell centres all take their measure from cellSize, so they agree at any window
 * size. A mouse move over a cell emits hovered, which the window connects to showIndex only when
 * the file gave a palette.
 */
#include "forms/viewers/palfrm.h"

#include "forms/widgets/formlook.h"

#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int Columns = 16;

} // namespace

PaletteGrid::PaletteGrid(const crateview::PalFile &palette, QWidget *parent) : QWidget(parent), m_palette(palette)
{
    setObjectName(QStringLiteral("Grid"));
    // Without tracking, Qt sends move events only while a button is held, so plain pointing would
    // report nothing.
    setMouseTracking(true);
    setMinimumSize(Columns * 12, Columns * 12);
}

int PaletteGrid::cellSize() const
{
    // The shorter side decides, which keeps the cells square. The division drops the remainder:
    // 400 x 380 gives 23, a grid of 368 pixels with a bare strip beside and below it.
    return std::max(1, std::min(width(), height()) / Columns);
}

std::optional<int> PaletteGrid::indexAt(QPoint pos) const
{
    const int size = cellSize();
    // Negative positions need their own test, as -5 / 23 rounds to 0 and would pass for the first
    // column. An x beyond the last column would otherwise count into the next row.
    if (pos.x() < 0 || pos.y() < 0 || pos.x() >= size * Columns || pos.y() >= size * Columns)
        return std::nullopt;
    // With cells of 23 pixels, (50, 30) is row 1, column 2: 1 * 16 + 2 = 18.
    return pos.y() / size * Columns + pos.x() / size;
}

QPoint PaletteGrid::cellCentre(int index) const
{
    const int size = cellSize();
    return {index % Columns * size + size / 2, index / Columns * size + size / 2};
}

void PaletteGrid::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const int size = cellSize();
    for (int index = 0; index < 256; ++index) {
        const QRect cell(index % Columns * size, index / Columns * size, size, size);
        painter.fillRect(cell, QColor::fromRgb(m_palette.colours[static_cast<std::size_t>(index)]));
        if (!m_palette.inRange[static_cast<std::size_t>(index)]) {
            // An entry the game leaves unused: crossed out.
            painter.setPen(Qt::gray);
            painter.drawLine(cell.topLeft(), cell.bottomRight());
        }
    }
}

void PaletteGrid::mouseMoveEvent(QMouseEvent *event)
{
    if (const auto index = indexAt(event->position().toPoint()))
        emit hovered(*index);
}

TPalForm::TPalForm(QWidget *owner, const std::string &fileName)
    : QWidget(owner, Qt::Window), StatusLabel(new QLabel(this)), m_palette(crateview::readPalFile(fileName))
{
    setObjectName(QStringLiteral("PalForm"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(DesignFont());
    setWindowTitle(QFile::decodeName(QByteArray::fromStdString(fileName)));
    resize(400, 420);
    StatusLabel->setObjectName(QStringLiteral("StatusLabel"));

    auto *layout = new QVBoxLayout(this);
    if (m_palette) {
        // The grid keeps its own copy of the palette, so it does not depend on the window's
        // member, which is destroyed before the child widgets are.
        Grid = new PaletteGrid(*m_palette, this);
        layout->addWidget(Grid, 1);
        connect(Grid, &PaletteGrid::hovered, this, &TPalForm::showIndex);
        StatusLabel->setText(QStringLiteral("Point at a colour to see its index and RGB."));
    } else {
        layout->addStretch(1);
        StatusLabel->setText(QStringLiteral("This file holds no palette of 256 colours."));
    }
    layout->addWidget(StatusLabel);
    show();
}

// Needs a loaded palette and an index from 0 to 255, as neither is checked here; the hovered
// signal meets both.
void TPalForm::showIndex(int index)
{
    const auto at = static_cast<std::size_t>(index);
    const std::uint32_t colour = m_palette->colours[at];
    // The padding restores leading zeros that the hex conversion drops: 0x000CFF comes out as
    // "cff" and is shown as "000CFF".
    QString text = QStringLiteral("Index %1: %2, %3, %4 (#%5)")
                       .arg(index)
                       .arg(colour >> 16 & 0xFF)
                       .arg(colour >> 8 & 0xFF)
                       .arg(colour & 0xFF)
                       .arg(QString::number(colour, 16).rightJustified(6, QLatin1Char('0')).toUpper());
    if (!m_palette->inRange[at]) {
        const auto &stored = m_palette->stored[at];
        text = QStringLiteral("Index %1: unused (the file holds %2, %3, %4)")
                   .arg(index)
                   .arg(stored[0])
                   .arg(stored[1])
                   .arg(stored[2]);
    }
    StatusLabel->setText(text);
}
