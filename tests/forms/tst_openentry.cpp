// Opening a file copied out of the archive: which window, or which program,
// gets it, decided on the copy's own lower-cased file name; and the palette,
// prototype and text windows that the new kinds open in.

#include "fakelauncher.h"
#include "forms/viewers/frmfrm.h"
#include "forms/viewers/msgfrm.h"
#include "forms/viewers/openentry.h"
#include "forms/viewers/palfrm.h"
#include "forms/viewers/profrm.h"
#include "forms/viewers/textfrm.h"
#include "frmbuilder.h"
#include "scratchfixture.h"
#include "viewerfiles.h"
#include "windowtest.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTreeWidget>
#include <QtTest>

// The tests find out what was opened by looking for windows among the owner's children and by
// reading the paths the fake launcher has noted. The last three tests make their window directly,
// without OpenExtractedFile().
class TestOpenEntry : public QObject, ScratchFixture
{
    Q_OBJECT
private slots:
    void initTestCase() { prepareScratchFolder(); }
    void choosesByLowerCasedFileName_data();
    void choosesByLowerCasedFileName();
    void msgViewerUsesStoredTable();
    void paletteGridNamesTheColourUnderTheMouse();
    void prototypeShowsItsFieldsAndBytes();
    void textWindowConvertsAndFinds();

private:
};

void TestOpenEntry::choosesByLowerCasedFileName_data()
{
    // The name is a path below the row's own folder, hasProgram is what the fake desktop answers,
    // and opensIn is a short word that the test turns into the one window type expected.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("hasProgram");
    QTest::addColumn<QString>("opensIn");

    const QByteArray frame = FrmBytes(2, 2, {1, 2, 3, 4});
    const QByteArray text = "{100}{}{Hello}\r\n";
    // 256 colours of three bytes each make 768, and 0x10 stays within the six bits a component may
    // use.
    const QByteArray pal(768, '\x10');
    // The length is given because the first byte is zero; without it the bytes would be read as an
    // empty string. Four bytes are enough here, as the window is chosen by name.
    const QByteArray pro("\x00\x00\x00\x01", 4);
    QTest::newRow("image") << "ART/INTRFACE/X.FRM" << frame << true << "frm";
    QTest::newRow("text") << "TEXT/ENGLISH/GAME/Y.MSG" << text << true << "msg";
    QTest::newRow("mixed case") << "art/Hero.Frm" << frame << true << "frm";
    // Both endings occur in the name, so this row fixes the order of the tests: .frm has to be
    // asked about before .msg.
    QTest::newRow(".frm wins over .msg") << "TEXT/X.MSG.FRM" << frame << true << "frm";
    // ".msg" counts anywhere in the file name, which is why a .BAK copy still opens in the MSG
    // viewer.
    QTest::newRow(".msg not at the end") << "TEXT/Y.MSG.BAK" << text << true << "msg";
    // The folders above the file, the private folder's among them, do not count.
    QTest::newRow(".frm in a folder name") << "DIR.FRM/Y.MSG" << text << true << "msg";
    QTest::newRow(".msg in a folder name") << "TMP.MSG/DATA/readme.txt" << text << true << "text";
    QTest::newRow("single direction") << "ART/CRITTERS/HMJMPSAA.FR2" << frame << true << "frm";
    QTest::newRow("palette") << "COLOR.PAL" << pal << true << "pal";
    QTest::newRow("prototype") << "PROTO/ITEMS/00000001.PRO" << pro << true << "pro";
    QTest::newRow("script list") << "SCRIPTS/SCRIPTS.LST" << text << true << "text";
    QTest::newRow("header") << "SCRIPTS/HEADERS/DEFINE.H" << text << true << "text";
    QTest::newRow("anything else") << "DATA/readme.doc" << text << true << "program";
    QTest::newRow("no extension") << "DATA/README" << text << true << "program";
    // The same kind of file as the rows above, but the desktop has no program for it, so the text
    // window takes it instead of nothing opening.
    QTest::newRow("no program for it") << "SCRIPTS/ARTEMPLE.INT" << text << false << "text";
}

void TestOpenEntry::choosesByLowerCasedFileName()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, hasProgram);
    QFETCH(QString, opensIn);

    // The row's tag becomes a folder with its spaces replaced, so ".frm wins over .msg" puts both
    // endings into the path above the file. A choice made on the whole path instead of the file
    // name would fail here.
    const QString path = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_') + '/' + name);
    QVERIFY(WriteTestFile(path, bytes));
    QWidget owner;
    TestServices kept;
    kept.launcher.hasProgram = hasProgram;
    OpenExtractedFile(&owner, path.toStdString(), kept.services());

    // Each window type is counted, so a second window opened by mistake fails as well as a missing
    // one. For "program" the five counts are all 0.
    QCOMPARE(owner.findChildren<TFrmForm *>().size(), opensIn == "frm" ? 1 : 0);
    QCOMPARE(owner.findChildren<TfrmMsg *>().size(), opensIn == "msg" ? 1 : 0);
    QCOMPARE(owner.findChildren<TPalForm *>().size(), opensIn == "pal" ? 1 : 0);
    QCOMPARE(owner.findChildren<TProForm *>().size(), opensIn == "pro" ? 1 : 0);
    QCOMPARE(owner.findChildren<TTextForm *>().size(), opensIn == "text" ? 1 : 0);
    // The desktop is asked only for kinds that have no window of their own.
    const bool asked = opensIn == "program" || (opensIn == "text" && !hasProgram);
    // With no program the desktop is still asked first and notes the path; only after its refusal
    // does the text window open.
    QCOMPARE(kept.launcher.paths, asked ? QStringList{path} : QStringList());
    QVERIFY(kept.launcher.urls.isEmpty());
    // Only the rows that open the MSG viewer get here. The title is the full path, not just the
    // name.
    if (auto *text = owner.findChild<TfrmMsg *>())
        QCOMPARE(text->windowTitle(), path);
}

void TestOpenEntry::msgViewerUsesStoredTable()
{
    const QString path = m_dir.filePath(QStringLiteral("TEXT/TABLE.MSG"));
    QVERIFY(WriteTestFile(path, "{1}{}{x}\n"));
    QWidget owner;
    TestServices kept;
    // Set before the file is opened, because a viewer takes the table over while it is being made.
    kept.msgCodeTable = 1;
    OpenExtractedFile(&owner, path.toStdString(), kept.services());
    const auto texts = owner.findChildren<TfrmMsg *>();
    QCOMPARE(texts.size(), 1);
    QCOMPARE(texts.front()->ComboBox1->currentText(), QStringLiteral("Fargus"));

    // The choice made in that viewer is the one the next viewer starts with.
    texts.front()->ComboBox1->setCurrentIndex(0);
    QCOMPARE(kept.msgCodeTable, 0);
    OpenExtractedFile(&owner, path.toStdString(), kept.services());
    const auto after = owner.findChildren<TfrmMsg *>();
    // The first viewer is still open. The owner lists its children in the order they were added,
    // so the new one is at the back.
    QCOMPARE(after.size(), 2);
    QCOMPARE(after.back()->ComboBox1->currentText(), QStringLiteral("Levaja"));
}

void TestOpenEntry::paletteGridNamesTheColourUnderTheMouse()
{
    QByteArray bytes;
    // Entry i holds i % 64, 63 - i % 64 and 1, so neighbours differ and an index that is off by
    // one shows. Entry 17 is 17, 46, 1, and times four that is the 68, 184, 4 expected below.
    for (int i = 0; i < 256; ++i)
        bytes += QByteArray(1, char(i % 64)) + QByteArray(1, char(63 - i % 64)) + QByteArray(1, '\x01');
    // Byte 600 is the first component of entry 200. The other two keep 63 - 200 % 64 = 55 and 1,
    // and the status line prints these raw values, not multiplied by four.
    bytes[200 * 3] = char(0xFF); // beyond 6 bits: unused
    const QString path = m_dir.filePath(QStringLiteral("PAL/GRID.PAL"));
    QVERIFY(WriteTestFile(path, bytes + QByteArray(32768, '\0')));
    QWidget owner;
    auto *window = new TPalForm(&owner, path.toStdString());
    QVERIFY(window->Grid);
    // The size is set before cell centres are asked for, as they are positions within the grid.
    window->Grid->resize(320, 320);
    // No button is held, so the grid has to follow the bare mouse for the status line to change.
    QTest::mouseMove(window->Grid, window->Grid->cellCentre(17));
    QCOMPARE(window->StatusLabel->text(), QStringLiteral("Index 17: 68, 184, 4 (#44B804)"));
    // Goes from index to point and back for the last cell, where an error in rows or columns would
    // run past the end.
    QCOMPARE(window->Grid->indexAt(window->Grid->cellCentre(255)), std::optional<int>(255));
    window->showIndex(200);
    QCOMPARE(window->StatusLabel->text(), QStringLiteral("Index 200: unused (the file holds 255, 55, 1)"));
    // What the grid paints at a cell is that cell's colour.
    const QImage drawn = window->Grid->grab().toImage();
    QCOMPARE(drawn.pixel(window->Grid->cellCentre(17)), qRgb(68, 184, 4));

    const QString shortPath = m_dir.filePath(QStringLiteral("PAL/SHORT.PAL"));
    // One byte short of 768. The window still opens, but makes no grid and says why.
    QVERIFY(WriteTestFile(shortPath, QByteArray(767, '\0')));
    auto *none = new TPalForm(&owner, shortPath.toStdString());
    QVERIFY(!none->Grid);
    QCOMPARE(none->StatusLabel->text(), QStringLiteral("This file holds no palette of 256 colours."));
}

void TestOpenEntry::prototypeShowsItsFieldsAndBytes()
{
    // A misc prototype of 28 bytes: PID, message id, FID, light, flags.
    const QByteArray bytes = QByteArray::fromHex("05000001 00000064 05000012 00000004 00010000 00000008 00000000");
    const QString path = m_dir.filePath(QStringLiteral("PROTO/MISC/00000001.PRO"));
    QVERIFY(WriteTestFile(path, bytes));
    QWidget owner;
    auto *window = new TProForm(&owner, path.toStdString());
    // 28 bytes in words of four give seven fields, one row for each.
    QCOMPARE(window->FieldList->topLevelItemCount(), 7);
    const QTreeWidgetItem *pid = window->FieldList->topLevelItem(0);
    QCOMPARE(pid->text(0), QStringLiteral("0x0000"));
    QCOMPARE(pid->text(1), QStringLiteral("PID"));
    QCOMPARE(pid->text(2), QStringLiteral("0x05000001 (misc, list line 1)"));
    QCOMPARE(pid->text(3), QStringLiteral("05 00 00 01"));
    QCOMPARE(window->FieldList->topLevelItem(5)->text(2), QStringLiteral("0x00000008 (Flat)"));
    QVERIFY(window->HexView->toPlainText().startsWith(QStringLiteral("00000000  05 00 00 01 00 00 00 64")));
    QCOMPARE(window->StatusLabel->text(), QStringLiteral("misc prototype, 28 bytes"));
}

void TestOpenEntry::textWindowConvertsAndFinds()
{
    // Windows-1251 text of a translation, kept as Levaja in the viewers until chosen.
    const QString path = m_dir.filePath(QStringLiteral("DATA/NOTES.TXT"));
    QVERIFY(WriteTestFile(path, "first line\n\xCF\xF0\xE8\xE2\xE5\xF2\nfirst again\n"));
    QWidget owner;
    TestServices kept;
    auto *window = new TTextForm(&owner, path.toStdString(), kept.services());
    QVERIFY(window->TextView->isReadOnly());
    // The window starts with the encoding held in the services, and its list index is again the
    // encoding's number.
    QCOMPARE(window->EncodingList->currentIndex(), int(crateview::TextEncoding::Levaja));

    window->EncodingList->setCurrentIndex(int(crateview::TextEncoding::Guess));
    QCOMPARE(window->TextView->toPlainText(), QString::fromUtf8("first line\nПривет\nfirst again\n"));
    QCOMPARE(window->StatusLabel->text(), "File: " + path + "  (guessed: Windows-1251)");
    // The pick is written back to the same setting the MSG viewer uses, so it carries over between
    // the two kinds of window.
    QCOMPARE(kept.textEncoding, crateview::TextEncoding::Guess);

    window->FindEdit->setText(QStringLiteral("first"));
    window->FindNext();
    window->FindNext();
    QCOMPARE(window->TextView->textCursor().blockNumber(), 2);
    window->FindNext(); // round to the top again
    QCOMPARE(window->TextView->textCursor().blockNumber(), 0);
}

CRATEVIEW_TEST_MAIN(TestOpenEntry)
#include "tst_openentry.moc"
