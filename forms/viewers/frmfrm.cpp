/*
 * Shows a picture file of directions and frames in a window and exports it as PNG. OpenFrmViewer
 * hands the parsed image to TFrmForm, whose controls change the direction, frame, palette or
 * transparency and then call showFrame. That draws the current frame as palette indices into
 * m_shown, and showPicture scales m_shown into the label; zooming and resizing need only this
 * second step. Two timers drive the same path, one stepping the frames, the other redrawing with
 * cycled colours.
 */
#include "forms/viewers/frmfrm.h"

#include "forms/widgets/displaytext.h"
#include "platform/desktop/userdialogs.h"
#include "platform/filecontent.h"
#include "viewers/colourcycle.h"
#include "viewers/frmfile.h"
#include "viewers/pngfile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <cstring>
#include <utility>

namespace {

constexpr int MaxZoom = 8;
// The Zoom list's item that shrinks a large frame to the window.
constexpr int FitToWindow = 0;
constexpr int CycleTickMs = 33; // the fastest animated colour steps this often
constexpr int CheckerSquare = 8;

// Indexed by direction number, so the order is fixed and DirectionCaption accepts 0 to 5 only; 2
// gives "Direction 2 (south-east)".
const char *const DirectionNames[] = {"north-east", "east", "south-east", "south-west", "west", "north-west"};

QString DirectionCaption(int number)
{
    return QStringLiteral("Direction %1 (%2)").arg(number).arg(QString::fromLatin1(DirectionNames[number]));
}

// Light and dark grey squares under a transparent picture.
QImage Checkerboard(QSize size)
{
    QImage board(size, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&board);
    for (int y = 0; y < size.height(); y += CheckerSquare) {
        for (int x = 0; x < size.width(); x += CheckerSquare) {
            // The parity of column plus row alternates the shades: x 8, y 0 gives 1, dark; x 8, y
            // 8 gives 2, light. The painter clips squares that pass the right or bottom edge.
            const bool light = (x / CheckerSquare + y / CheckerSquare) % 2 == 0;
            painter.fillRect(
                x, y, CheckerSquare, CheckerSquare, light ? QColor(0xCC, 0xCC, 0xCC) : QColor(0x99, 0x99, 0x99));
        }
    }
    return board;
}

} // namespace

QImage FrameImage(const crateview::TFrmFile &frame)
{
    const int width = frame.frameWidth();
    const int height = frame.frameHeight();
    QImage image(width, height, QImage::Format_Indexed8);
    if (image.isNull())
        return image;
    QList<QRgb> colours;
    colours.reserve(256);
    for (std::uint32_t colour : crateview::TFrmFile::palette())
        colours.append(0xFF000000u | colour); // opaque: index 0 is a colour too
    image.setColorTable(colours);
    // QImage pads each row to four bytes, so the rows are copied one by one.
    const std::span<const std::uint8_t> pixels = frame.pixels();
    // For a frame 5 pixels wide the source advances 5 bytes a row while scanLine advances 8, so
    // one memcpy of the whole picture would skew it.
    for (int y = 0; y < height; ++y)
        std::memcpy(image.scanLine(y), pixels.data() + static_cast<std::size_t>(y) * width, width);
    return image;
}

// The parameter is moved into m_services, so the archive palettes are asked of the member;
// m_services must therefore stay declared before m_archivePalettes.
TFrmForm::TFrmForm(QWidget *owner, QImage frameBitmap, crateview::FrmImage image, ViewerServices services)
    : QWidget(owner, Qt::Window),
      ScrollBox1(new QScrollArea(this)),
      Image1(new QLabel),
      DirectionList(new QComboBox(this)),
      PreviousFrame(new QToolButton(this)),
      NextFrame(new QToolButton(this)),
      PlayButton(new QToolButton(this)),
      ZoomList(new QComboBox(this)),
      TransparentBox(new QCheckBox(QStringLiteral("Show colour 0 as transparent"), this)),
      PaletteList(new QComboBox(this)),
      CycleBox(new QCheckBox(QStringLiteral("Cycle animated colours"), this)),
      ExportFrameButton(new QPushButton(QStringLiteral("Export frame..."), this)),
      ExportSheetButton(new QPushButton(QStringLiteral("Export sheet..."), this)),
      StatusLabel(new QLabel(this)),
      PlayTimer(new QTimer(this)),
      CycleTimer(new QTimer(this)),
      m_frameBitmap(std::move(frameBitmap)),
      m_image(std::move(image)),
      m_services(std::move(services)),
      m_palette(crateview::FramePalette),
      m_archivePalettes(m_services.archivePalettes())
{
    setObjectName(QStringLiteral("FrmForm"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("FrmForm"));
    move(192, 107);
    resize(696, 480);

    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setWidget(Image1);
    ScrollBox1->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    DirectionList->setObjectName(QStringLiteral("DirectionList"));
    // The list index is the position in directions(), while the item's data holds the direction's
    // number. They differ when a direction is absent: a file with number 3 alone has it at index
    // 0.
    for (const crateview::FrmDirection &direction : m_image.directions())
        DirectionList->addItem(DirectionCaption(direction.number), direction.number);
    PreviousFrame->setObjectName(QStringLiteral("PreviousFrame"));
    PreviousFrame->setText(QStringLiteral("<"));
    PreviousFrame->setToolTip(QStringLiteral("Previous frame"));
    NextFrame->setObjectName(QStringLiteral("NextFrame"));
    NextFrame->setText(QStringLiteral(">"));
    NextFrame->setToolTip(QStringLiteral("Next frame"));
    PlayButton->setObjectName(QStringLiteral("PlayButton"));
    PlayButton->setText(QStringLiteral("Play"));
    ZoomList->setObjectName(QStringLiteral("ZoomList"));
    ZoomList->addItem(QStringLiteral("Fit to window"), FitToWindow);
    for (int zoom = 1; zoom <= MaxZoom; ++zoom)
        ZoomList->addItem(QStringLiteral("%1x").arg(zoom), zoom);
    TransparentBox->setObjectName(QStringLiteral("TransparentBox"));
    PaletteList->setObjectName(QStringLiteral("PaletteList"));
    PaletteList->addItem(QStringLiteral("Built-in palette"));
    // paletteChosen relies on this order: item 0 is built in, items 1 onwards follow
    // m_archivePalettes, and the file item comes last.
    for (const std::string &name : m_archivePalettes)
        PaletteList->addItem(displayText(name));
    PaletteList->addItem(QStringLiteral("Palette file..."));
    CycleBox->setObjectName(QStringLiteral("CycleBox"));
    ExportFrameButton->setObjectName(QStringLiteral("ExportFrameButton"));
    ExportSheetButton->setObjectName(QStringLiteral("ExportSheetButton"));
    StatusLabel->setObjectName(QStringLiteral("StatusLabel"));
    // A long status line is cut, never widens the window.
    StatusLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    PlayTimer->setInterval(1000 / m_image.framesPerSecond());
    CycleTimer->setInterval(CycleTickMs);

    auto *frames = new QHBoxLayout;
    frames->addWidget(DirectionList);
    frames->addWidget(PreviousFrame);
    frames->addWidget(NextFrame);
    frames->addWidget(PlayButton);
    frames->addWidget(new QLabel(QStringLiteral("Zoom"), this));
    frames->addWidget(ZoomList);
    frames->addWidget(TransparentBox);
    frames->addStretch(1);
    auto *colours = new QHBoxLayout;
    colours->addWidget(PaletteList);
    colours->addWidget(CycleBox);
    colours->addStretch(1);
    colours->addWidget(ExportFrameButton);
    colours->addWidget(ExportSheetButton);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addLayout(frames);
    layout->addLayout(colours);
    layout->addWidget(ScrollBox1, 1);
    layout->addWidget(StatusLabel);

    connect(DirectionList, &QComboBox::currentIndexChanged, this, [this] {
        // Directions have their own frame counts, so the old frame number might not exist in the
        // new one.
        m_frame = 0;
        showFrame();
    });
    connect(PreviousFrame, &QToolButton::clicked, this, [this] { stepFrame(-1); });
    connect(NextFrame, &QToolButton::clicked, this, [this] { stepFrame(1); });
    connect(PlayButton, &QToolButton::clicked, this, &TFrmForm::togglePlay);
    connect(PlayTimer, &QTimer::timeout, this, [this] { stepFrame(1); });
    connect(ZoomList, &QComboBox::currentIndexChanged, this, &TFrmForm::showPicture);
    connect(TransparentBox, &QCheckBox::toggled, this, &TFrmForm::showFrame);
    // activated comes only from the user's choice, so the setCurrentIndex calls in paletteChosen
    // do not start it again, and it comes even when the current item is picked again.
    connect(PaletteList, &QComboBox::activated, this, &TFrmForm::paletteChosen);
    connect(CycleBox, &QCheckBox::toggled, this, [this](bool on) {
        if (on) {
            // The clock must run before showFrame asks shownPalette for the elapsed time.
            // Restarting it begins each cycling at time 0.
            m_cycleClock.start();
            CycleTimer->start();
        } else {
            CycleTimer->stop();
        }
        showFrame();
    });
    connect(CycleTimer, &QTimer::timeout, this, &TFrmForm::showFrame);
    connect(ExportFrameButton, &QPushButton::clicked, this, &TFrmForm::exportFrame);
    connect(ExportSheetButton, &QPushButton::clicked, this, &TFrmForm::exportSheet);
    // The scroll box has its size before the window is shown, so the frame can be measured against it.
    layout->activate();
    // m_shown must exist before frameFits can measure it. The list starts at Fit to window, so a
    // large frame is already drawn right; for one that fits, the change to 1x calls showPicture.
    showFrame();
    ZoomList->setCurrentIndex(ZoomList->findData(frameFits() ? 1 : FitToWindow));
}

// Measured as if no scroll bars were shown, so bars left from a larger zoom do not change the
// answer. A null m_shown counts as 0 by 0 and fits, so an unreadable first frame starts at 1x.
bool TFrmForm::frameFits() const
{
    const QSize room = ScrollBox1->maximumViewportSize();
    return m_shown.width() <= room.width() && m_shown.height() <= room.height();
}

void TFrmForm::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (ZoomList->currentData().toInt() == FitToWindow)
        showPicture();
}

int TFrmForm::currentDirection() const
{
    return DirectionList->currentData().toInt();
}

void TFrmForm::stepFrame(int by)
{
    const auto count
        = static_cast<int>(m_image.directions()[static_cast<std::size_t>(DirectionList->currentIndex())].frameCount);
    // The remainder of a negative number is negative in C++, hence the added count: with 10
    // frames, 0 - 1 gives -1, then 9; 9 + 1 gives 0.
    m_frame = ((m_frame + by) % count + count) % count;
    showFrame();
}

void TFrmForm::togglePlay()
{
    if (PlayTimer->isActive()) {
        PlayTimer->stop();
        PlayButton->setText(QStringLiteral("Play"));
    } else {
        PlayTimer->start();
        PlayButton->setText(QStringLiteral("Pause"));
    }
}

crateview::Palette TFrmForm::shownPalette() const
{
    if (!CycleBox->isChecked())
        return m_palette;
    // Computed from the unchanged m_palette at each call, so no drift builds up and exports keep
    // the resting colours.
    return crateview::cycledPalette(m_palette, static_cast<std::uint64_t>(m_cycleClock.elapsed()));
}

// The branches leave their result in pal, and in failed the name to report should pal stay empty.
// A cancelled file dialog leaves both empty, so the old palette stays without a message.
void TFrmForm::paletteChosen(int index)
{
    // Taken before the insertion below, which puts the new file at this index. With two archive
    // palettes the "Palette file..." item is 3; after a file is read, that file is 3 and the item
    // 4. Lower indices stay valid.
    const int fileItem = PaletteList->count() - 1;
    std::optional<crateview::PalFile> pal;
    QString failed;
    if (index == 0) {
        pal = crateview::PalFile{crateview::FramePalette, {}, {}};
    } else if (index == fileItem) {
        const QString path
            = m_services.dialogs.openFileName(this, QStringLiteral("Palettes (*.pal);;All files (*)"), QString());
        if (!path.isEmpty()) {
            pal = crateview::readPalFile(diskPath(path));
            failed = QFileInfo(path).fileName();
            if (pal) {
                // The file stays in the list, so it can be chosen again.
                PaletteList->insertItem(fileItem, QFileInfo(path).fileName());
                index = fileItem;
            }
        }
    } else if (static_cast<std::size_t>(index - 1) < m_archivePalettes.size()) {
        const std::string &name = m_archivePalettes[static_cast<std::size_t>(index - 1)];
        if (const auto bytes = m_services.readArchiveEntry(name))
            pal = crateview::readPal(*bytes);
        failed = displayText(name);
    }
    const QSignalBlocker blocker(PaletteList);
    if (!pal) {
        // The click has already moved the list, so it is set back to the palette in use.
        PaletteList->setCurrentIndex(m_paletteIndex);
        if (!failed.isEmpty())
            StatusLabel->setText(failed + QStringLiteral(" holds no palette of 256 colours."));
        return;
    }
    m_palette = pal->colours;
    m_paletteIndex = index;
    PaletteList->setCurrentIndex(index);
    showFrame();
}

void TFrmForm::showFrame()
{
    const crateview::FrmDirection &direction
        = m_image.directions()[static_cast<std::size_t>(std::max(0, DirectionList->currentIndex()))];
    const crateview::FrmFrame &frame = direction.frame(static_cast<std::size_t>(m_frame));
    QString status
        = QStringLiteral("Direction %1, frame %2 of %3").arg(direction.number).arg(m_frame).arg(direction.frameCount);
    if (!frame.readable) {
        // With m_shown emptied, a later zoom or resize returns early in showPicture and the
        // message stays in the label.
        m_shown = QImage();
        Image1->setText(QStringLiteral("this frame cannot be read"));
        Image1->adjustSize();
        StatusLabel->setText(status + QStringLiteral(": this frame cannot be read"));
        return;
    }
    StatusLabel->setText(status
        + QStringLiteral(
            " (numbered from 0): %1 x %2 pixels, offset %3, %4 from the frame before, %5 frames per second")
              .arg(frame.width)
              .arg(frame.height)
              .arg(frame.shiftX)
              .arg(frame.shiftY)
              .arg(m_image.framesPerSecond()));

    // All frames of a direction share one canvas, so playing them does not jitter.
    crateview::FrmBounds bounds = m_image.canvas(&direction);
    // Frames far apart by their offsets can need a huge canvas. Past the limit this frame gets
    // bounds of its own, which saves memory but lets the picture move between frames.
    if (crateview::area(bounds) > crateview::FrmImage::MaxPicturePixels)
        bounds = crateview::FrmImage::boundsOf(frame);
    const std::vector<std::uint8_t> pixels = m_image.drawOn(frame, bounds);
    QImage indexed(bounds.width, bounds.height, QImage::Format_Indexed8);
    if (indexed.isNull())
        return;
    const crateview::Palette palette = shownPalette();
    QList<QRgb> colours;
    for (const std::uint32_t colour : palette)
        colours.append(0xFF000000u | colour);
    const bool transparent = TransparentBox->isChecked();
    if (transparent)
        colours[0] = 0;
    indexed.setColorTable(colours);
    for (int y = 0; y < bounds.height; ++y)
        std::memcpy(indexed.scanLine(y), pixels.data() + static_cast<std::size_t>(y) * bounds.width, bounds.width);
    m_shown = indexed;
    showPicture();
}

void TFrmForm::showPicture()
{
    if (m_shown.isNull())
        return;
    // Smooth scaling mixes neighbouring pixels, which works on colours but not on palette indices;
    // this format also keeps the alpha of colour 0.
    const QImage frame = m_shown.convertToFormat(QImage::Format_ARGB32);
    const int zoom = ZoomList->currentData().toInt();
    QImage picture;
    // A multiple repeats pixels without blending: at 3x each becomes a 3 by 3 block. Shrinking
    // keeps the proportions: 1280 x 480 in a room of 640 x 400 becomes 640 x 240.
    if (zoom != FitToWindow) {
        picture = frame.scaled(frame.size() * zoom, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    } else {
        // Only a frame larger than the window shrinks; a smaller one stays at its own size.
        picture = frameFits() ? frame
                              : frame.scaled(ScrollBox1->maximumViewportSize().expandedTo(QSize(1, 1)),
                                  Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    // Laid under the picture after scaling, so the squares keep their 8 pixels at each zoom.
    if (TransparentBox->isChecked()) {
        QImage board = Checkerboard(picture.size());
        QPainter painter(&board);
        painter.drawImage(0, 0, picture);
        painter.end();
        picture = board;
    }
    Image1->setPixmap(QPixmap::fromImage(picture));
    Image1->adjustSize();
}

// Exports the frame at its own size, without the shared canvas or the zoom. The unreadable case is
// settled before the save dialog, so no name is asked for in vain.
void TFrmForm::exportFrame()
{
    const crateview::FrmDirection &direction
        = m_image.directions()[static_cast<std::size_t>(DirectionList->currentIndex())];
    const crateview::FrmFrame &frame = direction.frame(static_cast<std::size_t>(m_frame));
    if (!frame.readable) {
        m_services.dialogs.message(
            this, {QStringLiteral("Error"), QStringLiteral("this frame cannot be read"), QMessageBox::Critical});
        return;
    }
    const QString path = m_services.dialogs.saveFileName(this, QStringLiteral("PNG pictures (*.png)"));
    if (path.isEmpty())
        return;
    // m_palette rather than shownPalette(): the file gets the resting colours, whatever the
    // cycling shows at the moment.
    const auto png = crateview::indexedPng(
        frame.width, frame.height, m_image.pixels(frame), m_palette, TransparentBox->isChecked());
    // An empty result is reported like a failed write, and the short circuit keeps it from
    // replacing the file's content.
    if (png.empty() || !platform::replaceFileContent(diskPath(path), png.data(), png.size(), 0666, false))
        m_services.dialogs.message(
            this, {QStringLiteral("Error"), QStringLiteral("Cannot write %1.").arg(path), QMessageBox::Critical});
}

void TFrmForm::exportSheet()
{
    for (const crateview::FrmDirection &direction : m_image.directions()) {
        if (!direction.allReadable()) {
            m_services.dialogs.message(this,
                {QStringLiteral("Error"),
                    DirectionCaption(direction.number) + QStringLiteral(": this frame cannot be read"),
                    QMessageBox::Critical});
            return;
        }
    }
    const crateview::FrmImage::Sheet sheet = m_image.sheet();
    if (sheet.pixels.empty()) {
        m_services.dialogs.message(this,
            {QStringLiteral("Error"), QStringLiteral("The frames are too large for one sheet."),
                QMessageBox::Critical});
        return;
    }
    const QString path = m_services.dialogs.saveFileName(this, QStringLiteral("PNG pictures (*.png)"));
    if (path.isEmpty())
        return;
    const auto png
        = crateview::indexedPng(sheet.width, sheet.height, sheet.pixels, m_palette, TransparentBox->isChecked());
    if (png.empty() || !platform::replaceFileContent(diskPath(path), png.data(), png.size(), 0666, false))
        m_services.dialogs.message(
            this, {QStringLiteral("Error"), QStringLiteral("Cannot write %1.").arg(path), QMessageBox::Critical});
}

// The same bytes serve twice: parsed as FrmImage for the window, and through TFrmFile for the
// first frame's bitmap. When only the second is invalid, the window still opens, with a null
// bitmap.
TFrmForm *OpenFrmViewer(QWidget *owner, const std::string &path, ViewerServices services)
{
    const std::string name = std::filesystem::path(path).filename().string();
    auto image = crateview::FrmImage::read(path, crateview::FrmImage::directionOfName(name));
    if (!image)
        return nullptr;
    // first looks into the bytes of image, so bitmap must be finished before image is moved into
    // the form. FrameImage copies the rows, so bitmap does not depend on those bytes afterwards.
    const crateview::TFrmFile first(std::span<const std::uint8_t>(
        reinterpret_cast<const std::uint8_t *>(image->bytes().data()), image->bytes().size()));
    QImage bitmap = first.isValid() ? FrameImage(first) : QImage();
    auto *form = new TFrmForm(owner, std::move(bitmap), std::move(*image), std::move(services));
    form->show();
    return form;
}
