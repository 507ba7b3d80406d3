// The FRM viewer: the window opens on exactly the first frame's pixels in the
// game's palette, a large frame fitted to the window; its controls step
// through directions and frames, play, zoom, show colour 0 as transparent, change and cycle the palette and export
// what the command line writes; frames that cannot be read say so.

#include "forms/viewers/frmfrm.h"
#include "frmbuilder.h"
#include "scratchfixture.h"
#include "viewerfiles.h"
#include "viewers/colourcycle.h"
#include "viewers/framepalette.h"
#include "viewers/pngfile.h"
#include "windowtest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

namespace {

// Three pixels wide, so each row is shorter than its four-byte aligned form.
constexpr int Width = 3;
// Two rows of three: 6 pixels in all, matching the six entries of each list below.
constexpr int Height = 2;
// Row by row from the top. Numbers 0 and 255 have the same colour in this palette, so the tests
// compare the pixel numbers as well as the colours; by colour alone the two could be swapped
// unseen.
const QList<quint8> Pixels{0, 1, 2, 255, 16, 32};
// The palette's colours of those pixels, top row first.
const QList<QRgb> Colours{0x0B000B, 0x914041, 0x00A200, 0x0B000B, 0xFEF2F3, 0xF2F2FE};

} // namespace

// The tests are defined below the class. There is no init() or cleanup() here: each test opens its
// own viewers, and those opened under m_owner are deleted by the test itself.
class TestFrmViewer : public QObject, ScratchFixture
{
    Q_OBJECT
private slots:
    void initTestCase() { prepareScratchFolder(); }
    void showsFramePixels();
    void sizeIsReadHighByteFirst();
    void eachOpenGivesWindow();
    void frameThatCannotBeReadSaysSo_data();
    void frameThatCannotBeReadSaysSo();
    void missingFileOpensNothing();
    void stepsThroughDirectionsAndFrames();
    void playsAtTheFilesSpeed();
    void zoomsWithWholePixels();
    void largeFrameFitsTheWindow_data();
    void largeFrameFitsTheWindow();
    void colourZeroCanBeTransparent();
    void paletteFromFileOrArchive();
    void cyclesAnimatedColours();
    void exportsFrameAndSheet();

private:
    // Opens the test file of two directions with three frames each. Returns null when the file
    // cannot be written, which callers check with QVERIFY. The services come from the caller, who
    // can queue dialog answers before opening and read the messages afterwards.
    TFrmForm *openTwoDirections(TestServices &kept);

    // Shared parent for viewers. Tests that count an owner's windows make their own widget
    // instead, so windows of other tests cannot change the number.
    QWidget m_owner;
};

TFrmForm *TestFrmViewer::openTwoDirections(TestServices &kept)
{
    const QString path = m_dir.filePath(QStringLiteral("ART/CRITTERS/TWO.FRM"));
    const std::string bytes = frmbuilder::twoDirectionsThreeFrames().bytes();
    if (!WriteTestFile(path, QByteArray::fromStdString(bytes)))
        return nullptr;
    return OpenFrmViewer(&m_owner, path.toStdString(), kept.services());
}

void TestFrmViewer::showsFramePixels()
{
    const QString path = m_dir.filePath(QStringLiteral("ART/X.FRM"));
    // A second frame after the first is never shown.
    QVERIFY(WriteTestFile(path, FrmBytes(Width, Height, Pixels) + FrmBytes(1, 1, {7}).mid(62)));
    QWidget owner;
    TestServices kept;
    TFrmForm *viewer = OpenFrmViewer(&owner, path.toStdString(), kept.services());
    QVERIFY(viewer);

    QVERIFY(viewer->isVisible());
    // Has a parent and is still a window of its own: the parent owns it but does not contain it.
    QVERIFY(viewer->isWindow());
    QCOMPARE(viewer->parentWidget(), &owner);
    QVERIFY(!viewer->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QCOMPARE(viewer->windowTitle(), QStringLiteral("FrmForm"));
    QCOMPARE(viewer->size(), QSize(696, 480));
    QCOMPARE(viewer->pos(), QPoint(192, 107));

    // The image keeps palette numbers rather than colours, which is what makes pixelIndex() usable
    // below.
    const QImage &bitmap = viewer->FrameBitmap();
    QCOMPARE(bitmap.format(), QImage::Format_Indexed8);
    QCOMPARE(bitmap.size(), QSize(Width, Height));
    QCOMPARE(bitmap.colorCount(), 256);
    // What the window draws, read back from the screen.
    QTest::qWait(0);
    // At 1x one image pixel is one pixel of the label, so the same x and y serve for the frame and
    // for the grabbed picture.
    const QImage drawn = viewer->Image1->grab().toImage();
    for (int y = 0; y < Height; ++y) {
        for (int x = 0; x < Width; ++x) {
            // The lists run row by row: pixel (1, 1) is entry 1 * 3 + 1 = 4, which has number 16.
            const int i = y * Width + x;
            QCOMPARE(bitmap.pixelIndex(x, y), int(Pixels[i]));
            // The mask drops the alpha byte, since the expected colours have none. Hex text makes
            // a failure readable as a colour.
            QCOMPARE(QString::number(bitmap.pixel(x, y) & 0xFFFFFF, 16), QString::number(Colours[i], 16));
            QCOMPARE(QString::number(drawn.pixel(x, y) & 0xFFFFFF, 16), QString::number(Colours[i], 16));
        }
    }
    // Nothing of the image lies beyond the frame.
    QCOMPARE(viewer->Image1->pixmap().size(), QSize(Width, Height));
    // A frame smaller than the window opens at its own size; larger ones open fitted, as
    // largeFrameFitsTheWindow checks.
    QCOMPARE(viewer->ZoomList->currentText(), QStringLiteral("1x"));
    // Deleting a child also takes it off its owner's list, so the owner does not delete it again.
    delete viewer;
}

void TestFrmViewer::sizeIsReadHighByteFirst()
{
    // Width bytes 0x01 0x02: 258 pixels, which the file holds exactly.
    QList<quint8> row;
    // The numbers wrap after 255, so pixel 256 is 0 and pixel 257 is 1. Read low byte first, the
    // width would be 0x0201 = 513, more than the file holds.
    for (int x = 0; x < 258; ++x)
        row << quint8(x);
    const QString path = m_dir.filePath(QStringLiteral("ART/WIDE.FRM"));
    QVERIFY(WriteTestFile(path, FrmBytes(258, 1, row)));
    QWidget owner;
    TestServices kept;
    TFrmForm *viewer = OpenFrmViewer(&owner, path.toStdString(), kept.services());
    QVERIFY(viewer);
    QCOMPARE(viewer->FrameBitmap().size(), QSize(258, 1));
    // The last pixel of the row shows that the whole width was read and not just 256 pixels.
    QCOMPARE(viewer->FrameBitmap().pixelIndex(257, 0), 1);
}

void TestFrmViewer::eachOpenGivesWindow()
{
    const QString path = m_dir.filePath(QStringLiteral("ART/TWICE.FRM"));
    QVERIFY(WriteTestFile(path, FrmBytes(Width, Height, Pixels)));
    QWidget owner;
    TestServices kept;
    TFrmForm *first = OpenFrmViewer(&owner, path.toStdString(), kept.services());
    // The same path again: an open viewer is not reused or brought to the front in place of a new
    // one.
    TFrmForm *second = OpenFrmViewer(&owner, path.toStdString(), kept.services());
    QVERIFY(first && second && first != second);
    QCOMPARE(owner.findChildren<TFrmForm *>().size(), 2);

    // Closing deletes the window and its bitmap.
    QPointer<TFrmForm> closed = first;
    QVERIFY(first->close());
    // A deferred deletion waits for the event loop, which is not running here, so the event is
    // delivered by hand before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(closed.isNull());
    // The second window stays open when the first is closed.
    QCOMPARE(owner.findChildren<TFrmForm *>().size(), 1);
}

void TestFrmViewer::frameThatCannotBeReadSaysSo_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // A readable file from which the broken ones are made, so each row differs from it in one
    // respect.
    const QByteArray whole = FrmBytes(Width, Height, Pixels);
    QTest::newRow("empty file") << QByteArray();
    // The file header takes 62 bytes and the frame header 12, so the first pixel would be byte 74
    // counted from 0; 73 bytes end inside the frame header.
    QTest::newRow("shorter than the frame header") << whole.left(73);
    // Both headers are complete, but only 5 of the 6 pixels are there.
    QTest::newRow("one pixel missing") << whole.left(whole.size() - 1);
    // The pixels are present, so it is the size itself that is refused and not a lack of data.
    QTest::newRow("width 0") << FrmBytes(0, Height, Pixels);
    QTest::newRow("height 0") << FrmBytes(Width, 0, Pixels);
}

void TestFrmViewer::frameThatCannotBeReadSaysSo()
{
    QFETCH(QByteArray, bytes);
    // The row's name becomes the file's name, so each row has a file of its own.
    const QString path = m_dir.filePath(QStringLiteral("BAD/%1.FRM").arg(QTest::currentDataTag()));
    QVERIFY(WriteTestFile(path, bytes));
    TestServices kept;
    TFrmForm *viewer = OpenFrmViewer(&m_owner, path.toStdString(), kept.services());
    // A file that exists but cannot be read still opens a window, which says what is wrong;
    // missingFileOpensNothing has the case without a window.
    QVERIFY(viewer);
    QCOMPARE(viewer->Image1->text(), QStringLiteral("this frame cannot be read"));
    // Only the end is compared, as other text may stand before it.
    QVERIFY(viewer->StatusLabel->text().endsWith(QStringLiteral("this frame cannot be read")));
    QVERIFY(viewer->ShownFrame().isNull());
    // Nothing to export: the user is told why instead of getting an empty file.
    viewer->ExportFrameButton->click();
    // No save answer was queued: the click must end with this one message.
    QCOMPARE(kept.dialogs.messages.size(), std::size_t(1));
    QCOMPARE(kept.dialogs.messages[0].text, QStringLiteral("this frame cannot be read"));
    delete viewer;
}

void TestFrmViewer::missingFileOpensNothing()
{
    TestServices kept;
    QWidget owner;
    QVERIFY(!OpenFrmViewer(&owner, m_dir.filePath(QStringLiteral("BAD/MISSING.FRM")).toStdString(), kept.services()));
    // The path names an existing folder, which is no more a file to view than a missing one.
    QVERIFY(!OpenFrmViewer(&owner, m_dir.path().toStdString(), kept.services()));
    // Neither failed attempt leaves a half-made window under the owner.
    QCOMPARE(owner.findChildren<TFrmForm *>().size(), 0);
}

void TestFrmViewer::stepsThroughDirectionsAndFrames()
{
    TestServices kept;
    TFrmForm *viewer = openTwoDirections(kept);
    QVERIFY(viewer);
    // The list offers the directions the file holds.
    QCOMPARE(viewer->DirectionList->count(), 2);
    QCOMPARE(viewer->DirectionList->itemText(1), QStringLiteral("Direction 1 (east)"));
    // Every frame of a direction is drawn on one canvas, placed by its shifts.
    QCOMPARE(viewer->ShownFrame().size(), QSize(5, 4));
    QCOMPARE(viewer->ShownFrame().pixelIndex(1, 2), 1);
    // The frame does not cover this corner of the canvas, which is filled with colour 0.
    QCOMPARE(viewer->ShownFrame().pixelIndex(0, 0), 0);

    viewer->NextFrame->click();
    QCOMPARE(viewer->currentFrame(), 1);
    // Frames are counted from 0, so "frame 1 of 3" is the second one.
    QVERIFY(viewer->StatusLabel->text().startsWith(QStringLiteral("Direction 0, frame 1 of 3")));
    QVERIFY(viewer->StatusLabel->text().contains(QStringLiteral("4 x 3 pixels, offset 1, -1")));
    // This frame is 4 x 3 pixels, but the canvas stays 5 x 4, so the picture keeps its size while
    // stepping.
    QCOMPARE(viewer->ShownFrame().size(), QSize(5, 4));
    QCOMPARE(viewer->ShownFrame().pixelIndex(1, 1), 7);
    viewer->PreviousFrame->click();
    // The first click leads from frame 1 to 0, the second from 0 round to 2.
    viewer->PreviousFrame->click();
    QCOMPARE(viewer->currentFrame(), 2); // round to the last frame

    viewer->DirectionList->setCurrentIndex(1);
    QCOMPARE(viewer->currentDirection(), 1);
    // A new direction starts at its first frame, although frame 2 was shown before the change. The
    // canvas is worked out for each direction, here 5 x 5.
    QCOMPARE(viewer->currentFrame(), 0);
    QCOMPARE(viewer->ShownFrame().size(), QSize(5, 5));
    QCOMPARE(viewer->ShownFrame().pixelIndex(0, 1), 9);
    delete viewer;
}

void TestFrmViewer::playsAtTheFilesSpeed()
{
    TestServices kept;
    TFrmForm *viewer = openTwoDirections(kept);
    QVERIFY(viewer);
    // Whole milliseconds: 1000 / 12 gives 83.
    QCOMPARE(viewer->PlayTimer->interval(), 1000 / 12);
    viewer->PlayButton->click();
    QVERIFY(viewer->PlayTimer->isActive());
    QCOMPARE(viewer->PlayButton->text(), QStringLiteral("Pause"));
    // Two ticks of 83 ms lead from frame 0 to frame 2. The wait runs the event loop, without which
    // the timer would not fire, and leaves ample time for a slow machine.
    QTRY_COMPARE_WITH_TIMEOUT(viewer->currentFrame(), 2, 2000);
    viewer->PlayButton->click();
    QVERIFY(!viewer->PlayTimer->isActive());
    delete viewer;

    // A file that gives 0 frames per second plays at 10.
    frmbuilder::File still = frmbuilder::twoDirectionsThreeFrames();
    // Nothing but the speed changes, so the interval below comes from the 0 alone.
    still.framesPerSecond = 0;
    const QString path = m_dir.filePath(QStringLiteral("ART/STILL.FRM"));
    QVERIFY(WriteTestFile(path, QByteArray::fromStdString(still.bytes())));
    TFrmForm *slow = OpenFrmViewer(&m_owner, path.toStdString(), kept.services());
    // 1000 / 10 = 100 ms; dividing by the file's own 0 is not possible.
    QCOMPARE(slow->PlayTimer->interval(), 100);
    delete slow;
}

void TestFrmViewer::zoomsWithWholePixels()
{
    TestServices kept;
    TFrmForm *viewer = openTwoDirections(kept);
    QVERIFY(viewer);
    QCOMPARE(viewer->ZoomList->count(), 9);
    viewer->ZoomList->setCurrentText(QStringLiteral("3x"));
    const QImage drawn = viewer->Image1->pixmap().toImage();
    // The canvas of 5 x 4, three times as wide and high.
    QCOMPARE(drawn.size(), QSize(15, 12));
    // Pixel (1, 2) of the canvas becomes a 3 x 3 block of one colour.
    const QRgb colour = viewer->ShownFrame().color(1);
    // Canvas row 2 covers rows 6 to 8 and canvas column 1 covers columns 3 to 5. The whole block
    // is compared, since smoothing would change its edges.
    for (int y = 6; y < 9; ++y) {
        for (int x = 3; x < 6; ++x)
            QCOMPARE(drawn.pixel(x, y), colour);
    }
    // The column just left of the block belongs to canvas pixel (0, 2) and must not take on the
    // block's colour.
    QVERIFY(drawn.pixel(2, 6) != colour);
    delete viewer;
}

void TestFrmViewer::largeFrameFitsTheWindow_data()
{
    QTest::addColumn<QSize>("frame");
    // One side is far too long and the other is short, so each row shows that a single side is
    // enough to start fitted.
    QTest::newRow("wider than the window") << QSize(2000, 10);
    QTest::newRow("taller than the window") << QSize(10, 2000);
}

void TestFrmViewer::largeFrameFitsTheWindow()
{
    QFETCH(QSize, frame);
    const QString path = m_dir.filePath(QStringLiteral("ART/LARGE.FRM"));
    QVERIFY(
        WriteTestFile(path, FrmBytes(frame.width(), frame.height(), QList<quint8>(frame.width() * frame.height(), 1))));
    TestServices kept;
    TFrmForm *viewer = OpenFrmViewer(&m_owner, path.toStdString(), kept.services());
    QVERIFY(viewer);
    // Works out the expected size anew at each call, because the room changes with the window. In
    // a room 600 wide, a frame of 2000 x 10 becomes 600 x 3. maximumViewportSize() is the room
    // without scroll bars.
    const auto shownWhole = [viewer, frame] {
        const QSize room = viewer->ScrollBox1->maximumViewportSize();
        return viewer->Image1->pixmap().size() == frame.scaled(room, Qt::KeepAspectRatio);
    };
    QCOMPARE(viewer->ZoomList->currentText(), QStringLiteral("Fit to window"));
    QVERIFY(shownWhole());
    // The frame follows the window.
    viewer->resize(viewer->size() + QSize(150, 100));
    // The new layout may arrive through the event loop, so the check is repeated until it holds or
    // time runs out.
    QTRY_VERIFY(shownWhole());
    // Smaller than at the start by 150 x 100: the frame has to shrink with the window as well as
    // grow.
    viewer->resize(viewer->size() - QSize(300, 200));
    QTRY_VERIFY(shownWhole());

    // At 1x the frame keeps its own size, with scroll bars.
    viewer->ZoomList->setCurrentText(QStringLiteral("1x"));
    QCOMPARE(viewer->Image1->pixmap().size(), frame);
    delete viewer;
}

void TestFrmViewer::colourZeroCanBeTransparent()
{
    TestServices kept;
    TFrmForm *viewer = openTwoDirections(kept);
    QVERIFY(viewer);
    QVERIFY(!viewer->TransparentBox->isChecked());
    QCOMPARE(qAlpha(viewer->ShownFrame().color(0)), 255);
    viewer->TransparentBox->setChecked(true);
    // Transparency lies in the palette: entry 0 loses its alpha while the pixels keep their
    // numbers.
    QCOMPARE(qAlpha(viewer->ShownFrame().color(0)), 0);
    // Where colour 0 lies the checkerboard shows; other colours stay.
    const QImage drawn = viewer->Image1->pixmap().toImage();
    // Either of the two greys will do, so the test does not fix which square the checkerboard
    // begins with.
    QVERIFY(drawn.pixel(0, 0) == qRgb(0xCC, 0xCC, 0xCC) || drawn.pixel(0, 0) == qRgb(0x99, 0x99, 0x99));
    QCOMPARE(drawn.pixel(1, 2), viewer->ShownFrame().color(1));
    delete viewer;
}

void TestFrmViewer::paletteFromFileOrArchive()
{
    // Entry i holds (i / 4, 0, 63 - i / 4) in 6 bits.
    QByteArray pal;
    // Six-bit values are multiplied by 4 for display. Entry 4 holds (1, 0, 62) and is shown as (4,
    // 0, 248); entry 8 holds (2, 0, 61) and is shown as (8, 0, 244).
    for (int i = 0; i < 256; ++i)
        pal += QByteArray(1, char(i / 4)) + QByteArray(1, '\0') + QByteArray(1, char(63 - i / 4));
    const QString palPath = m_dir.filePath(QStringLiteral("PAL/OWN.PAL"));
    QVERIFY(WriteTestFile(palPath, pal));

    TestServices kept;
    // Used when the last entry of the palette list asks for a file.
    kept.dialogs.openFileAnswers = {palPath};
    ViewerServices services = kept.services();
    QStringList asked;
    services.archivePalettes = [] {
        return std::vector<std::string>{"COLOR.PAL", "ART\\BROKEN.PAL"};
    };
    // Notes each name it is asked for, so the test can tell when an entry is read. COLOR.PAL gives
    // the palette above; the other gives 10 bytes, far short of the 768 that 256 entries of three
    // bytes need.
    services.readArchiveEntry = [&asked, &pal](const std::string &name) -> std::optional<std::string> {
        asked << QString::fromStdString(name);
        return name == "COLOR.PAL" ? pal.toStdString() : std::string(10, '\0');
    };
    const QString path = m_dir.filePath(QStringLiteral("ART/PALETTE.FRM"));
    QVERIFY(WriteTestFile(path, QByteArray::fromStdString(frmbuilder::twoDirectionsThreeFrames().bytes())));
    TFrmForm *viewer = OpenFrmViewer(&m_owner, path.toStdString(), services);
    QVERIFY(viewer);
    // The built-in palette is entry 0, the two from the archive are 1 and 2, and entry 3 takes one
    // from a file.
    QCOMPARE(viewer->PaletteList->count(), 4);
    QCOMPARE(viewer->ShownFrame().color(4) & 0xFFFFFF, crateview::FramePalette[4]);

    // Setting the index from code does not emit activated(), so the test emits it as a user's
    // choice would. The signal alone does not move the list; the viewer has to.
    emit viewer->PaletteList->activated(1);
    // Exactly one read so far: BROKEN.PAL was offered in the list without being read.
    QCOMPARE(asked, QStringList{QStringLiteral("COLOR.PAL")});
    QCOMPARE(viewer->ShownFrame().color(4), qRgb(4, 0, 248));

    // An entry that is no palette leaves the one in use.
    emit viewer->PaletteList->activated(2);
    // The list goes back to the palette still in use, so it does not name one that was refused.
    QCOMPARE(viewer->PaletteList->currentIndex(), 1);
    QVERIFY(viewer->StatusLabel->text().contains(QStringLiteral("holds no palette")));

    emit viewer->PaletteList->activated(3);
    // The entry takes the chosen file's name in place of its former text.
    QCOMPARE(viewer->PaletteList->currentText(), QStringLiteral("OWN.PAL"));
    QCOMPARE(viewer->ShownFrame().color(8), qRgb(8, 0, 244));
    emit viewer->PaletteList->activated(0);
    QCOMPARE(viewer->ShownFrame().color(4) & 0xFFFFFF, crateview::FramePalette[4]);
    delete viewer;
}

void TestFrmViewer::cyclesAnimatedColours()
{
    TestServices kept;
    TFrmForm *viewer = openTwoDirections(kept);
    QVERIFY(viewer);
    QCOMPARE(viewer->shownPalette()[229], crateview::FramePalette[229]);
    viewer->CycleBox->setChecked(true);
    QVERIFY(viewer->CycleTimer->isActive());
    // Copied before the event loop runs again, so the timer cannot have ticked yet and this is the
    // cycle's position 0.
    const std::uint32_t first = viewer->shownPalette()[229];
    QCOMPARE(first, crateview::cycledPalette(crateview::FramePalette, 0)[229]);
    // The picture is redrawn as the colours move.
    QTRY_VERIFY_WITH_TIMEOUT(viewer->ShownFrame().color(229) != (0xFF000000u | first), 2000);
    viewer->CycleBox->setChecked(false);
    QVERIFY(!viewer->CycleTimer->isActive());
    // Switching off brings back the palette's own colours and does not leave them where the cycle
    // stopped.
    QCOMPARE(viewer->shownPalette()[229], crateview::FramePalette[229]);
    delete viewer;
}

void TestFrmViewer::exportsFrameAndSheet()
{
    // Built from the same bytes as the file the viewer opens, so the expected pictures do not
    // depend on the viewer.
    const crateview::FrmImage image(frmbuilder::twoDirectionsThreeFrames().bytes());
    TestServices kept;
    const QString framePath = m_dir.filePath(QStringLiteral("OUT/frame.png"));
    const QString sheetPath = m_dir.filePath(QStringLiteral("OUT/sheet.png"));
    // The folder is made first, so the export has somewhere to write.
    QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("OUT"))));
    // Answers are used in order: the frame is exported first, then the sheet.
    kept.dialogs.saveFileAnswers = {framePath, sheetPath};
    TFrmForm *viewer = openTwoDirections(kept);
    QVERIFY(viewer);
    // Direction 1, frame 1 and transparency all differ from the state at opening, so an export
    // that ignored the controls would not match.
    viewer->DirectionList->setCurrentIndex(1);
    viewer->NextFrame->click();
    viewer->TransparentBox->setChecked(true);

    viewer->ExportFrameButton->click();
    const crateview::FrmFrame &frame = image.directions()[1].frame(1);
    const auto pixels = image.pixels(frame);
    // Expects the frame in its own size, not on the canvas the window draws it on. The last
    // argument matches the ticked transparency box.
    const auto expected = crateview::indexedPng(frame.width, frame.height, pixels, crateview::FramePalette, true);
    QFile written(framePath);
    QVERIFY(written.open(QIODevice::ReadOnly));
    // Compares the files byte for byte, not just the pictures, so the encoding has to match too.
    QCOMPARE(
        written.readAll(), QByteArray(reinterpret_cast<const char *>(expected.data()), qsizetype(expected.size())));

    viewer->ExportSheetButton->click();
    // The sheet is built from the whole image; the direction and frame chosen above play no part
    // in it.
    const crateview::FrmImage::Sheet sheet = image.sheet();
    const auto expectedSheet
        = crateview::indexedPng(sheet.width, sheet.height, sheet.pixels, crateview::FramePalette, true);
    QFile sheetFile(sheetPath);
    QVERIFY(sheetFile.open(QIODevice::ReadOnly));
    QCOMPARE(sheetFile.readAll(),
        QByteArray(reinterpret_cast<const char *>(expectedSheet.data()), qsizetype(expectedSheet.size())));
    // Both exports succeed without a message.
    QVERIFY(kept.dialogs.messages.empty());
    delete viewer;
}

CRATEVIEW_TEST_MAIN(TestFrmViewer)
#include "tst_frmviewer.moc"
