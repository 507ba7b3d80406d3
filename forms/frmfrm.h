#pragma once
// TFrmForm: the FRM viewer, a window that shows the first frame of a .frm
// image at its own size, with scroll bars when it is larger than the window.

#include <QImage>
#include <QWidget>
#include <string>

class QLabel;
class QScrollArea;

namespace crateview {
class TFrmFile;
}

class TFrmForm : public QWidget
{
    Q_OBJECT
public:
    // The window deletes itself, and its bitmap with it, when it is closed.
    TFrmForm(QWidget *owner, QImage frameBitmap);

    // The frame's pixels as palette indices, with the game's palette as the
    // colour table.
    const QImage &FrameBitmap() const { return m_frameBitmap; }

    QScrollArea *ScrollBox1;
    QLabel *Image1;

private:
    QImage m_frameBitmap;
};

// The first frame of a valid `frame` as palette indices with the game's
// palette as colour table; a null image when it does not fit in memory.
QImage FrameImage(const crateview::TFrmFile &frame);

// Reads the .frm file and shows its first frame in a new TFrmForm owned by
// `owner`, which is returned. A file that cannot be read or holds no whole
// first frame opens no window and shows no message: nullptr.
TFrmForm *OpenFrmViewer(QWidget *owner, const std::string &path);
