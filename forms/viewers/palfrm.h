#pragma once
// TPalForm: a .pal palette as a 16 x 16 grid of its colours; the status line
// names the index and colour under the mouse.

#include "viewers/palfile.h"

#include <QWidget>
#include <optional>
#include <string>

class QLabel;

// The grid itself: 256 cells, index 0 at the top left, row by row.
class PaletteGrid : public QWidget
{
    Q_OBJECT
public:
    explicit PaletteGrid(const crateview::PalFile &palette, QWidget *parent = nullptr);

    // The index of the cell at `pos`, or nothing outside the cells.
    std::optional<int> indexAt(QPoint pos) const;
    // The centre of a cell, for a pointer that wants to be over it.
    QPoint cellCentre(int index) const;

signals:
    void hovered(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    int cellSize() const;

    crateview::PalFile m_palette;
};

class TPalForm : public QWidget
{
    Q_OBJECT
public:
    // Reads the file and shows itself; a file of fewer than 768 bytes shows
    // that it is no palette instead of the grid.
    TPalForm(QWidget *owner, const std::string &fileName);

    PaletteGrid *Grid = nullptr; // none when the file is no palette
    QLabel *StatusLabel;

    // "Index 12: 236, 216, 216 (#ECD8D8)" for the cell under the mouse.
    void showIndex(int index);

private:
    std::optional<crateview::PalFile> m_palette;
};
