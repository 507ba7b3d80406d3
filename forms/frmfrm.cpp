/*
 * Turns a frame file into an indexed image and shows it in a scrolling window. OpenFrmViewer
 * drives the steps: it loads the file, converts the pixels and builds the form, and returns null
 * without a window if either of the first two fails.
 */
#include "forms/frmfrm.h"

#include "viewers/frmfile.h"

#include <QLabel>
#include <QPixmap>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cstring>
#include <utility>

QImage FrameImage(const crateview::TFrmFile &frame)
{
    const int width = frame.frameWidth();
    const int height = frame.frameHeight();
    QImage image(width, height, QImage::Format_Indexed8);
    // Null when a dimension is not positive or memory runs out; the caller checks for it as well.
    if (image.isNull())
        return image;
    QList<QRgb> colours;
    colours.reserve(256);
    for (std::uint32_t colour : crateview::TFrmFile::palette())
        colours.append(0xFF000000u | colour); // opaque: index 0 is a colour too
    image.setColorTable(colours);
    // QImage pads each row to four bytes, so the rows are copied one by one.
    const std::span<const std::uint8_t> pixels = frame.pixels();
    // For a width of 5, source rows start at 0, 5 and 10, but image rows at 0, 8 and 16. The cast
    // makes the offset a size_t product, which avoids int overflow.
    for (int y = 0; y < height; ++y)
        std::memcpy(image.scanLine(y), pixels.data() + static_cast<std::size_t>(y) * width, width);
    return image;
}

TFrmForm::TFrmForm(QWidget *owner, QImage frameBitmap)
    : QWidget(owner, Qt::Window),
      ScrollBox1(new QScrollArea(this)),
      Image1(new QLabel),
      m_frameBitmap(std::move(frameBitmap))
{
    setObjectName(QStringLiteral("FrmForm"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("FrmForm"));
    move(192, 107);
    resize(696, 480);

    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(QPixmap::fromImage(m_frameBitmap));
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    // The scroll area takes ownership of the parentless label. The pixmap is set beforehand, so
    // the label is given the image's size.
    ScrollBox1->setWidget(Image1);
    ScrollBox1->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ScrollBox1);
}

TFrmForm *OpenFrmViewer(QWidget *owner, const std::string &path)
{
    const crateview::TFrmFile frame{std::filesystem::path(path)};
    if (!frame.isValid())
        return nullptr;
    QImage bitmap = FrameImage(frame);
    if (bitmap.isNull())
        return nullptr;
    // The form deletes itself on closing, so the returned pointer must not be used after that.
    auto *form = new TFrmForm(owner, std::move(bitmap));
    form->show();
    return form;
}
