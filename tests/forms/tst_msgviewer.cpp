// The MSG viewer: its rows through both code tables, the table choice kept
// for the run, the list refilled from memory, and files it cannot read.

#include "forms/msgfrm.h"
#include "viewerfiles.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>
#include <memory>

namespace {

// "Привет" in CP866 (the Fargus edition's letters): through the Levaja table
// its bytes become other Windows-1251 letters, a no-break space among them.
const QByteArray Fixture = "# Greetings\r\n"
                           "{100}{}{\x8F\xE0\xA8\xA2\xA5\xE2}\r\n"
                           "\r\n"
                           "{101}{snd}{Hello}\n"
                           "runs on";

using Rows = QList<QStringList>;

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

Rows RowsOf(const TfrmMsg &viewer)
{
    Rows rows;
    for (int i = 0; i < viewer.ListView1->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = viewer.ListView1->topLevelItem(i);
        rows.append({item->text(0), item->text(1), item->text(2)});
    }
    return rows;
}

bool EveryRowHasPicture(const TfrmMsg &viewer)
{
    for (int i = 0; i < viewer.ListView1->topLevelItemCount(); ++i) {
        if (viewer.ListView1->topLevelItem(i)->icon(0).isNull())
            return false;
    }
    return true;
}

} // namespace

class TestMsgViewer : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void showsFileAsRows();
    void pickingTableRefillsFromMemory();
    void laterViewersStartWithStoredTable_data();
    void laterViewersStartWithStoredTable();
    void unreadableFileGivesEmptyList_data();
    void unreadableFileGivesEmptyList();
    void closingDeletesWindow();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
};

void TestMsgViewer::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_path = m_dir->filePath(QStringLiteral("TEXT/ENGLISH/GAME/Y.MSG"));
    QVERIFY(WriteTestFile(m_path, Fixture));
}

void TestMsgViewer::showsFileAsRows()
{
    int table = 0;
    QWidget owner;
    auto *viewer = new TfrmMsg(&owner, m_path.toStdString(), table);

    QVERIFY(viewer->isVisible());
    QVERIFY(viewer->isWindow());
    QCOMPARE(viewer->parentWidget(), &owner);
    QVERIFY(viewer->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QCOMPARE(viewer->windowTitle(), m_path);
    QCOMPARE(viewer->StatusPanel0->text(), "File: " + m_path);

    QCOMPARE(viewer->ComboBox1->count(), 2);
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
    QCOMPARE(viewer->FileSize(), static_cast<std::uint32_t>(Fixture.size()));
}

void TestMsgViewer::pickingTableRefillsFromMemory()
{
    int table = 0;
    QWidget owner;
    auto *first = new TfrmMsg(&owner, m_path.toStdString(), table);
    auto *second = new TfrmMsg(&owner, m_path.toStdString(), table);
    // The file is gone: only the bytes read at creation can fill the list.
    QVERIFY(QFile::remove(m_path));

    first->ComboBox1->setFocus();
    QTest::keyClick(first->ComboBox1, Qt::Key_Down);
    QCOMPARE(first->ComboBox1->currentText(), QStringLiteral("Fargus"));
    QCOMPARE(table, 1);
    QCOMPARE(RowsOf(*first), FargusRows);
    QVERIFY(EveryRowHasPicture(*first));
    // Another open viewer keeps its rows and its table.
    QCOMPARE(RowsOf(*second), LevajaRows);
    QCOMPARE(second->ComboBox1->currentIndex(), 0);

    QTest::keyClick(first->ComboBox1, Qt::Key_Up);
    QCOMPARE(table, 0);
    QCOMPARE(RowsOf(*first), LevajaRows);
}

void TestMsgViewer::laterViewersStartWithStoredTable_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("shownIndex");
    QTest::addColumn<Rows>("rows");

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

    int table = stored;
    QWidget owner;
    auto *viewer = new TfrmMsg(&owner, m_path.toStdString(), table);
    QCOMPARE(viewer->ComboBox1->currentIndex(), shownIndex);
    QCOMPARE(RowsOf(*viewer), rows);
    QCOMPARE(table, stored);
}

void TestMsgViewer::unreadableFileGivesEmptyList_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("missing file") << QStringLiteral("TEXT/NONE.MSG");
    QTest::newRow("a folder") << QStringLiteral("TEXT");
}

void TestMsgViewer::unreadableFileGivesEmptyList()
{
    QFETCH(QString, name);
    const QString path = m_dir->filePath(name);
    int table = 0;
    QWidget owner;
    auto *viewer = new TfrmMsg(&owner, path.toStdString(), table);

    QVERIFY(viewer->isVisible());
    QCOMPARE(viewer->ListView1->topLevelItemCount(), 0);
    QCOMPARE(viewer->FileSize(), 0u);
    QCOMPARE(viewer->windowTitle(), path);
    QCOMPARE(viewer->StatusPanel0->text(), "File: " + path);
    // No message box or other window came up.
    QWidgetList shown;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->isVisible())
            shown << window;
    }
    QCOMPARE(shown, QWidgetList{viewer});
}

void TestMsgViewer::closingDeletesWindow()
{
    int table = 0;
    QWidget owner;
    QPointer<TfrmMsg> viewer = new TfrmMsg(&owner, m_path.toStdString(), table);
    QVERIFY(viewer->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(viewer.isNull());
}

QTEST_MAIN(TestMsgViewer)
#include "tst_msgviewer.moc"
