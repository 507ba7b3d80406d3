// The MSG viewer: its rows through both code tables and the other encodings
// picked in one list, the choice kept for the run, the list refilled from memory, the find field,
// and files it cannot read.

#include "forms/viewers/msgfrm.h"
#include "scratchfixture.h"
#include "viewerfiles.h"
#include "windowtest.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTreeWidget>
#include <QtTest>

namespace {

// "Привет" in CP866 (the Fargus edition's letters): through the Levaja table
// its bytes become other Windows-1251 letters, a no-break space among them.
const QByteArray Fixture = "# Greetings\r\n"
                           "{100}{}{\x8F\xE0\xA8\xA2\xA5\xE2}\r\n"
                           "\r\n"
                           "{101}{snd}{Hello}\n"
                           "runs on";

using Rows = QList<QStringList>;

// Of the six bytes only E0 and E2 differ between the two tables: here they give the no-break space
// and U+045E, with Fargus р and т. The blank line of the fixture gives no row, the comment line
// gets dashes for a number, and "runs on" repeats the number and second field of the entry above
// it.
const Rows LevajaRows{
    {"-----", "", "# Greetings"},
    {"100", "", QString::fromUtf8("П\u00A0иве\u045E")},
    {"101", "snd", "Hello"},
    {"101", "snd", "runs on"},
};
const Rows FargusRows{
    {"-----", "", "# Greetings"},
    {"100", "", QString::fromUtf8("Привет")},
    {"101", "snd", "Hello"},
    {"101", "snd", "runs on"},
};

// Reads the three columns in list order and takes hidden rows too, since it does not ask
// isHidden(). A test of the find field therefore needs its own reader.
Rows RowsOf(const TfrmMsg &viewer)
{
    Rows rows;
    for (int i = 0; i < viewer.ListView1->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = viewer.ListView1->topLevelItem(i);
        rows.append({item->text(0), item->text(1), item->text(2)});
    }
    return rows;
}

// An empty list also gives true, so the callers compare the rows first and ask this afterwards.
bool EveryRowHasPicture(const TfrmMsg &viewer)
{
    for (int i = 0; i < viewer.ListView1->topLevelItemCount(); ++i) {
        if (viewer.ListView1->topLevelItem(i)->icon(0).isNull())
            return false;
    }
    return true;
}

} // namespace

// Each test builds real viewers under an owner widget on the stack. The owner is declared after
// TestServices, so it is destroyed first and takes its viewers along while the services they were
// given still exist. Keep that order in new tests.
class TestMsgViewer : public QObject, ScratchFixture
{
    Q_OBJECT
private slots:
    void initTestCase() { prepareScratchFolder(); }
    // QtTest runs this before each test function and again before each data row, so a test may
    // delete or overwrite the file without touching the next one.
    void init();
    void showsFileAsRows();
    void pickingTableRefillsFromMemory();
    void laterViewersStartWithStoredTable_data();
    void laterViewersStartWithStoredTable();
    void unreadableFileGivesEmptyList_data();
    void unreadableFileGivesEmptyList();
    void closingDeletesWindow();
    void encodingShowsTranslations_data();
    void encodingShowsTranslations();
    void oneListPicksTablesAndEncodings();
    void findFieldKeepsMatchingRows();

private:
    // A folder apart for each case, with the file to view in it.
    QString m_folder;
    QString m_path;
    // Raised before it is used, so the first folder is "1". It counts data rows as well as
    // functions and is not reset, which keeps the folder names from repeating.
    int m_case = 0;
};

void TestMsgViewer::init()
{
    m_folder = m_dir.filePath(QString::number(++m_case));
    m_path = m_folder + QStringLiteral("/TEXT/ENGLISH/GAME/Y.MSG");
    // A failed check here makes QtTest skip the test function, so no test runs against a missing
    // fixture.
    QVERIFY(WriteTestFile(m_path, Fixture));
}

void TestMsgViewer::showsFileAsRows()
{
    TestServices kept;
    QWidget owner;
    auto *viewer = new TfrmMsg(&owner, m_path.toStdString(), kept.services());

    // Nothing here calls show(): the constructor itself has to bring the window up.
    QVERIFY(viewer->isVisible());
    // With a parent, a widget is normally a child drawn inside it. The viewer must be a window of
    // its own and still belong to the owner, which deletes it.
    QVERIFY(viewer->isWindow());
    QCOMPARE(viewer->parentWidget(), &owner);
    QVERIFY(viewer->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QCOMPARE(viewer->windowTitle(), m_path);
    QCOMPARE(viewer->StatusPanel0->text(), "File: " + m_path);

    QCOMPARE(viewer->ComboBox1->itemText(0), QStringLiteral("Levaja"));
    QCOMPARE(viewer->ComboBox1->itemText(1), QStringLiteral("Fargus"));
    QVERIFY(!viewer->ComboBox1->isEditable());
    QCOMPARE(viewer->ComboBox1->currentIndex(), 0);

    const QTreeWidgetItem *header = viewer->ListView1->headerItem();
    QCOMPARE(viewer->ListView1->columnCount(), 3);
    QCOMPARE(header->text(0), QStringLiteral("Value"));
    QCOMPARE(header->text(1), QStringLiteral("Value 2"));
    QCOMPARE(header->text(2), QStringLiteral("Data"));
    QCOMPARE(viewer->ListView1->columnWidth(0), 50);
    QCOMPARE(viewer->ListView1->columnWidth(1), 50);
    QCOMPARE(viewer->ListView1->columnWidth(2), 800);

    QCOMPARE(RowsOf(*viewer), LevajaRows);
    QVERIFY(EveryRowHasPicture(*viewer));
    // The size is that of the file in bytes, 57 for the fixture, and has nothing to do with the
    // four rows.
    QCOMPARE(viewer->FileSize(), static_cast<std::uint32_t>(Fixture.size()));
}

void TestMsgViewer::pickingTableRefillsFromMemory()
{
    TestServices kept;
    // A reference, so the later checks read the value as the viewer has left it, not as it was at
    // the start.
    int &table = kept.msgCodeTable;
    QWidget owner;
    auto *first = new TfrmMsg(&owner, m_path.toStdString(), kept.services());
    auto *second = new TfrmMsg(&owner, m_path.toStdString(), kept.services());
    // The file is gone: only the bytes read at creation can fill the list.
    QVERIFY(QFile::remove(m_path));

    first->ComboBox1->setFocus();
    // A real key press takes the path a user takes: the focused list moves from index 0 to 1, and
    // that change has to store the table and refill the rows.
    QTest::keyClick(first->ComboBox1, Qt::Key_Down);
    QCOMPARE(first->ComboBox1->currentText(), QStringLiteral("Fargus"));
    QCOMPARE(table, 1);
    QCOMPARE(RowsOf(*first), FargusRows);
    QVERIFY(EveryRowHasPicture(*first));
    // Another open viewer keeps its rows and its table.
    QCOMPARE(RowsOf(*second), LevajaRows);
    QCOMPARE(second->ComboBox1->currentIndex(), 0);

    // Going back must give the first rows exactly. A refill that added to the list instead of
    // replacing it would show here as eight or more rows.
    QTest::keyClick(first->ComboBox1, Qt::Key_Up);
    QCOMPARE(table, 0);
    QCOMPARE(RowsOf(*first), LevajaRows);
}

void TestMsgViewer::laterViewersStartWithStoredTable_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("shownIndex");
    QTest::addColumn<Rows>("rows");

    // The columns are the value stored before the viewer is made, the list index it must show, and
    // the rows it must hold.
    QTest::newRow("Levaja") << 0 << 0 << LevajaRows;
    QTest::newRow("Fargus") << 1 << 1 << FargusRows;
    // Any value but 0 means Fargus; showing it is not a choice and keeps the value.
    QTest::newRow("other value") << 5 << 1 << FargusRows;
}

void TestMsgViewer::laterViewersStartWithStoredTable()
{
    QFETCH(int, stored);
    QFETCH(int, shownIndex);
    QFETCH(Rows, rows);

    TestServices kept;
    kept.msgCodeTable = stored;
    QWidget owner;
    auto *viewer = new TfrmMsg(&owner, m_path.toStdString(), kept.services());
    QCOMPARE(viewer->ComboBox1->currentIndex(), shownIndex);
    QCOMPARE(RowsOf(*viewer), rows);
    // Index 1 is shown for a stored 5, yet the 5 must still be there. Setting the index while the
    // window is being built must not count as a pick, or this would read 1.
    QCOMPARE(kept.msgCodeTable, stored);
}

void TestMsgViewer::unreadableFileGivesEmptyList_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("missing file") << QStringLiteral("TEXT/NONE.MSG");
    // init() has made this folder on the way to Y.MSG, so the path exists but cannot be read as a
    // file.
    QTest::newRow("a folder") << QStringLiteral("TEXT");
}

void TestMsgViewer::unreadableFileGivesEmptyList()
{
    QFETCH(QString, name);
    const QString path = m_folder + '/' + name;
    TestServices kept;
    QWidget owner;
    auto *viewer = new TfrmMsg(&owner, path.toStdString(), kept.services());

    QVERIFY(viewer->isVisible());
    QCOMPARE(viewer->ListView1->topLevelItemCount(), 0);
    QCOMPARE(viewer->FileSize(), 0u);
    QCOMPARE(viewer->windowTitle(), path);
    QCOMPARE(viewer->StatusPanel0->text(), "File: " + path);
    // No message box or other window came up.
    QWidgetList shown;
    // The list of top-level widgets holds hidden ones too, such as the owner, which is never
    // shown. Only visible ones are collected, so the viewer must be the single entry.
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->isVisible())
            shown << window;
    }
    QCOMPARE(shown, QWidgetList{viewer});
}

void TestMsgViewer::closingDeletesWindow()
{
    TestServices kept;
    QWidget owner;
    // The guarded pointer turns null when the window is destroyed, which a plain pointer could not
    // tell.
    QPointer<TfrmMsg> viewer = new TfrmMsg(&owner, m_path.toStdString(), kept.services());
    QVERIFY(viewer->close());
    // close() only posts the deletion, and no event loop runs in this test to deliver it. Sending
    // the deferred deletes by hand destroys the window now, before the check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(viewer.isNull());
}

void TestMsgViewer::encodingShowsTranslations_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("encoding");
    QTest::addColumn<QString>("text");
    // What must follow the path in the status panel: empty for an encoding picked by name, and the
    // name of the encoding found when it was guessed.
    QTest::addColumn<QString>("status");

    // Big5 and GBK text whose characters end in the bytes of a brace.
    QTest::newRow("Big5") << QByteArray("{100}{}{\xAC}\xA5\xDE\xA8}\xA6n\xAE{\xA4\xE2}\r\n")
                          << int(crateview::TextEncoding::Big5) << QString::fromUtf8("洞穴良好徒手") << QString();
    // CB 7B is 藍 and EE 7D is 題, so the second halves of these characters are the bytes of "{" and
    // "}". Splitting the line into fields before decoding pairs would cut the text short; only the
    // last brace closes the field.
    QTest::newRow("GBK") << QByteArray("{100}{}{\xC4\xE3\xBA\xC3\xCB{\xEE}}\r\n") << int(crateview::TextEncoding::Gbk)
                         << QString::fromUtf8("你好藍題") << QString();
    // One byte for each letter: BF, F3, B3 and E6 are ż, ó, ł and ć in this encoding.
    QTest::newRow("Windows-1250") << QByteArray("{100}{}{Za\xBF\xF3\xB3\xE6}\n")
                                  << int(crateview::TextEncoding::Windows1250) << QString::fromUtf8("Zażółć")
                                  << QString();
    QTest::newRow("UTF-8 guessed") << QByteArray("{100}{}{Zażółć}\n") << int(crateview::TextEncoding::Guess)
                                   << QString::fromUtf8("Zażółć") << QStringLiteral("  (guessed: UTF-8)");
}

void TestMsgViewer::encodingShowsTranslations()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, encoding);
    QFETCH(QString, text);
    QFETCH(QString, status);
    // Replaces the fixture from init(). It has to come before the viewer is made, because the
    // viewer reads the file at creation.
    QVERIFY(WriteTestFile(m_path, bytes));
    TestServices kept;
    QWidget owner;
    auto *viewer = new TfrmMsg(&owner, m_path.toStdString(), kept.services());

    // The encoding's number is used as the list index. None of the rows uses 0, the index shown at
    // the start, so the call is always a change and refills the list.
    viewer->ComboBox1->setCurrentIndex(encoding);
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    QCOMPARE(RowsOf(*viewer), (Rows{{"100", "", text}}));
    QCOMPARE(viewer->StatusPanel0->text(), "File: " + m_path + status);
    // Kept for the run: the next viewer starts with it, and the table stays.
    QCOMPARE(int(kept.textEncoding), encoding);
    QCOMPARE(kept.msgCodeTable, 0);
    auto *next = new TfrmMsg(&owner, m_path.toStdString(), kept.services());
    QCOMPARE(next->ComboBox1->currentIndex(), encoding);
    QCOMPARE(RowsOf(*next), (Rows{{"100", "", text}}));
}

void TestMsgViewer::oneListPicksTablesAndEncodings()
{
    TestServices kept;
    QWidget owner;
    auto *viewer = new TfrmMsg(&owner, m_path.toStdString(), kept.services());
    // No second list that could show another choice.
    QCOMPARE(viewer->findChildren<QComboBox *>(), QList<QComboBox *>{viewer->ComboBox1});
    QStringList items;
    for (int i = 0; i < viewer->ComboBox1->count(); ++i)
        items << viewer->ComboBox1->itemText(i);
    // The order is a rule, not a matter of looks: the tests turn a TextEncoding into an index by a
    // plain cast, so an item moved here without the enum would pick the wrong encoding.
    QCOMPARE(items,
        QStringList({"Levaja", "Fargus", "Windows-1250", "Windows-1251", "Windows-1252", "CP866", "Big5", "GBK",
            "UTF-8", "Guess"}));

    // Another encoding, then a table again: each is the one choice shown and kept.
    viewer->ComboBox1->setCurrentIndex(int(crateview::TextEncoding::Cp866));
    // Row 1 is entry 100, after the comment line in row 0, and column 2 is its text.
    QCOMPARE(RowsOf(*viewer)[1][2], QString::fromUtf8("Привет"));
    QCOMPARE(kept.textEncoding, crateview::TextEncoding::Cp866);
    QCOMPARE(kept.msgCodeTable, 0);
    // Picking a table writes both settings, the encoding and the code table, while CP866 above
    // left the code table at 0.
    viewer->ComboBox1->setCurrentIndex(int(crateview::TextEncoding::Fargus));
    QCOMPARE(RowsOf(*viewer), FargusRows);
    QCOMPARE(kept.textEncoding, crateview::TextEncoding::Fargus);
    QCOMPARE(kept.msgCodeTable, 1);
    auto *next = new TfrmMsg(&owner, m_path.toStdString(), kept.services());
    QCOMPARE(next->ComboBox1->currentText(), QStringLiteral("Fargus"));
}

void TestMsgViewer::findFieldKeepsMatchingRows()
{
    TestServices kept;
    QWidget owner;
    auto *viewer = new TfrmMsg(&owner, m_path.toStdString(), kept.services());
    // Filtered rows stay in the list and are only hidden, so the count alone would not show what
    // the find field did.
    const auto shown = [viewer] {
        QStringList values;
        for (int i = 0; i < viewer->ListView1->topLevelItemCount(); ++i) {
            if (!viewer->ListView1->topLevelItem(i)->isHidden())
                values << viewer->ListView1->topLevelItem(i)->text(2);
        }
        return values;
    };
    // The odd case shows that letters match in either case: "hEL" is found in "Hello" and in no
    // other row.
    QTest::keyClicks(viewer->FindEdit, QStringLiteral("hEL"));
    QCOMPARE(shown(), QStringList{QStringLiteral("Hello")});
    // The filter holds when the rows are refilled through another table.
    viewer->ComboBox1->setCurrentIndex(1);
    QCOMPARE(shown(), QStringList{QStringLiteral("Hello")});
    viewer->FindEdit->clear();
    QCOMPARE(shown().size(), 4);
}

CRATEVIEW_TEST_MAIN(TestMsgViewer)
#include "tst_msgviewer.moc"
