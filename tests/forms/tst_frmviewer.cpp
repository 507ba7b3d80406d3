// The FRM viewer: the window shows exactly the first frame's pixels in the
// game's palette, and a file without a whole first frame opens no window.

#include "forms/frmfrm.h"
#include "viewerfiles.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Three pixels wide, so each row is shorter than its four-byte aligned form.
constexpr int Width = 3;
constexpr int Height = 2;
const QList<quint8> Pixels{0, 1, 2, 255, 16, 32};
// The palette's colours of those pixels, top row first.
const QList<QRgb> Colours{0x0B000B, 0x914041, 0x00A200, 0x0B000B, 0xFEF2F3, 0xF2F2FE};

QList<TFrmForm *> OpenViewers()
{
    QList<TFrmForm *> viewers;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (auto *viewer = qobject_cast<TFrmForm *>(window))
            viewers << viewer;
    }
    return viewers;
}

} // namespace

class TestFrmViewer : public QObject
{
    Q_OBJECT
private slots:
    void showsFramePixels();
    void sizeIsReadHighByteFirst();
    void eachOpenGivesWindow();
    void fileWithoutWholeFrameOpensNothing_data();
    void fileWithoutWholeFrameOpensNothing();

private:
    QTemporaryDir m_dir;
};

void TestFrmViewer::showsFramePixels()
{
    const QString path = m_dir.filePath(QStringLiteral("ART/X.FRM"));
    // A second frame after the first is never shown.
    QVERIFY(WriteTestFile(path, FrmBytes(Width, Height, Pixels) + FrmBytes(1, 1, {7}).mid(62)));
    QWidget owner;
    TFrmForm *viewer = OpenFrmViewer(&owner, path.toStdString());
    QVERIFY(viewer);

    QVERIFY(viewer->isVisible());
    QVERIFY(viewer->isWindow());
    QCOMPARE(viewer->parentWidget(), &owner);
    QVERIFY(!viewer->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QCOMPARE(viewer->windowTitle(), QStringLiteral("FrmForm"));
    QCOMPARE(viewer->size(), QSize(696, 480));
    QCOMPARE(viewer->pos(), QPoint(192, 107));

    const QImage &bitmap = viewer->FrameBitmap();
    QCOMPARE(bitmap.format(), QImage::Format_Indexed8);
    QCOMPARE(bitmap.size(), QSize(Width, Height));
    QCOMPARE(bitmap.colorCount(), 256);
    // What the window draws, read back from the screen.
    QTest::qWait(0);
    const QImage drawn = viewer->Image1->grab().toImage();
    for (int y = 0; y < Height; ++y) {
        for (int x = 0; x < Width; ++x) {
            const int i = y * Width + x;
            QCOMPARE(bitmap.pixelIndex(x, y), int(Pixels[i]));
            QCOMPARE(QString::number(bitmap.pixel(x, y) & 0xFFFFFF, 16), QString::number(Colours[i], 16));
            QCOMPARE(QString::number(drawn.pixel(x, y) & 0xFFFFFF, 16), QString::number(Colours[i], 16));
        }
    }
    // Nothing of the image lies beyond the frame.
    QCOMPARE(viewer->Image1->pixmap().size(), QSize(Width, Height));
    delete viewer;
}

void TestFrmViewer::sizeIsReadHighByteFirst()
{
    // Width bytes 0x01 0x02: 258 pixels, which the file holds exactly.
    QList<quint8> row;
    for (int x = 0; x < 258; ++x)
        row << quint8(x);
    const QString path = m_dir.filePath(QStringLiteral("ART/WIDE.FRM"));
    QVERIFY(WriteTestFile(path, FrmBytes(258, 1, row)));
    QWidget owner;
    TFrmForm *viewer = OpenFrmViewer(&owner, path.toStdString());
    QVERIFY(viewer);
    QCOMPARE(viewer->FrameBitmap().size(), QSize(258, 1));
    QCOMPARE(viewer->FrameBitmap().pixelIndex(257, 0), 1);
}

void TestFrmViewer::eachOpenGivesWindow()
{
    const QString path = m_dir.filePath(QStringLiteral("ART/TWICE.FRM"));
    QVERIFY(WriteTestFile(path, FrmBytes(Width, Height, Pixels)));
    QWidget owner;
    TFrmForm *first = OpenFrmViewer(&owner, path.toStdString());
    TFrmForm *second = OpenFrmViewer(&owner, path.toStdString());
    QVERIFY(first && second && first != second);
    QCOMPARE(owner.findChildren<TFrmForm *>().size(), 2);

    // Closing deletes the window and its bitmap.
    QPointer<TFrmForm> closed = first;
    QVERIFY(first->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(closed.isNull());
    QCOMPARE(owner.findChildren<TFrmForm *>().size(), 1);
}

void TestFrmViewer::fileWithoutWholeFrameOpensNothing_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray whole = FrmBytes(Width, Height, Pixels);
    QTest::newRow("empty file") << QByteArray();
    QTest::newRow("shorter than the frame header") << whole.left(73);
    QTest::newRow("one pixel missing") << whole.left(whole.size() - 1);
    QTest::newRow("width 0") << FrmBytes(0, Height, Pixels);
    QTest::newRow("height 0") << FrmBytes(Width, 0, Pixels);
}

void TestFrmViewer::fileWithoutWholeFrameOpensNothing()
{
    QFETCH(QByteArray, bytes);
    const QString path = m_dir.filePath(QStringLiteral("BAD/%1.FRM").arg(QTest::currentDataTag()));
    QVERIFY(WriteTestFile(path, bytes));
    QWidget owner;
    QVERIFY(!OpenFrmViewer(&owner, path.toStdString()));
    QVERIFY(!OpenFrmViewer(&owner, m_dir.filePath(QStringLiteral("BAD/MISSING.FRM")).toStdString()));
    QVERIFY(OpenViewers().isEmpty());
    // No message box either: the owner is the only window.
    QCOMPARE(QApplication::topLevelWidgets(), QWidgetList{&owner});
}

QTEST_MAIN(TestFrmViewer)
#include "tst_frmviewer.moc"
