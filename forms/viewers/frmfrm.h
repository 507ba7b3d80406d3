#pragma once
// TFrmForm: the FRM viewer. Opens on the first frame at its own size, or
// shrunk to fit the window when it is larger; controls step through the
// frames of each direction the file holds, play them, zoom (fit to the window,
// or whole multiples with scroll bars), show colour 0 as transparent, change
// the palette or let its animated colours cycle, and export the frame or a
// sheet of all frames.

#include "forms/viewers/viewerservices.h"
#include "viewers/frmimage.h"
#include "viewers/palfile.h"

#include <QElapsedTimer>
#include <QImage>
#include <QWidget>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QTimer;
class QToolButton;

namespace crateview {
class TFrmFile;
}

class TFrmForm : public QWidget
{
    Q_OBJECT
public:
    // The window deletes itself, and its pictures with it, when it is closed.
    TFrmForm(QWidget *owner, QImage frameBitmap, crateview::FrmImage image, ViewerServices services);

    // The first frame's pixels as palette indices, with the game's palette as
    // the colour table.
    const QImage &FrameBitmap() const { return m_frameBitmap; }
    // What the window shows now, before zooming.
    const QImage &ShownFrame() const { return m_shown; }

    QScrollArea *ScrollBox1;
    QLabel *Image1;
    QComboBox *DirectionList;
    QToolButton *PreviousFrame;
    QToolButton *NextFrame;
    QToolButton *PlayButton;
    QComboBox *ZoomList;
    QCheckBox *TransparentBox;
    QComboBox *PaletteList;
    QCheckBox *CycleBox;
    QPushButton *ExportFrameButton;
    QPushButton *ExportSheetButton;
    QLabel *StatusLabel;
    QTimer *PlayTimer;
    QTimer *CycleTimer;

    int currentDirection() const;
    int currentFrame() const { return m_frame; }
    void stepFrame(int by);
    void togglePlay();
    // Writes the current frame, or the sheet, as a PNG chosen in a save dialog.
    void exportFrame();
    void exportSheet();
    // The palette in use now, with the animated colours where they cycle.
    crateview::Palette shownPalette() const;

protected:
    // In "Fit to window" the frame follows the window's size.
    void resizeEvent(QResizeEvent *event) override;

private:
    void paletteChosen(int index);
    void showFrame();
    // Draws the shown frame at the zoom chosen.
    void showPicture();
    // True when the shown frame fits in the scroll box at its own size.
    bool frameFits() const;

    QImage m_frameBitmap;
    QImage m_shown;
    crateview::FrmImage m_image;
    ViewerServices m_services;
    crateview::Palette m_palette;
    int m_paletteIndex = 0;
    std::vector<std::string> m_archivePalettes;
    int m_frame = 0;
    QElapsedTimer m_cycleClock;
};

// The first frame of a valid `frame` as palette indices with the game's
// palette as colour table; a null image when it does not fit in memory.
QImage FrameImage(const crateview::TFrmFile &frame);

// Reads the .frm (or .fr0-.fr5) file and shows it in a new TFrmForm owned by
// `owner`, which is returned. A file that cannot be read opens no window and
// shows no message: nullptr. A frame that cannot be read shows "this frame
// cannot be read" in the window.
TFrmForm *OpenFrmViewer(QWidget *owner, const std::string &path, ViewerServices services);
