// Opening a file copied out of the archive: which window, or which program,
// gets it, decided on the whole lower-cased path.

#include "fakelauncher.h"
#include "forms/frmfrm.h"
#include "forms/msgfrm.h"
#include "forms/openentry.h"
#include "viewerfiles.h"

#include <QComboBox>
#include <QTemporaryDir>
#include <QtTest>

class TestOpenEntry : public QObject
{
    Q_OBJECT
private slots:
    void choosesByLowerCasedPath_data();
    void choosesByLowerCasedPath();
    void msgViewerUsesStoredTable();

private:
    QTemporaryDir m_dir;
};

void TestOpenEntry::choosesByLowerCasedPath_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("opensIn");

    const QByteArray frame = FrmBytes(2, 2, {1, 2, 3, 4});
    const QByteArray text = "{100}{}{Hello}\r\n";
    QTest::newRow("image") << "ART/INTRFACE/X.FRM" << frame << "frm";
    QTest::newRow("text") << "TEXT/ENGLISH/GAME/Y.MSG" << text << "msg";
    QTest::newRow("mixed case") << "art/Hero.Frm" << frame << "frm";
    QTest::newRow(".frm wins over .msg") << "TEXT/X.MSG.FRM" << frame << "frm";
    QTest::newRow(".frm in a folder name") << "DIR.FRM/Y.MSG" << frame << "frm";
    QTest::newRow(".msg not at the end") << "TEXT/Y.MSG.BAK" << text << "msg";
    QTest::newRow("anything else") << "DATA/readme.txt" << text << "program";
    QTest::newRow("no extension") << "DATA/README" << text << "program";
    // The image route is taken even when the file is no image: nothing opens.
    QTest::newRow(".frm route, not an image") << "DOCS.FRM/notes.txt" << text << "nothing";
}

void TestOpenEntry::choosesByLowerCasedPath()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, opensIn);

    const QString path = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_') + '/' + name);
    QVERIFY(WriteTestFile(path, bytes));
    QWidget owner;
    int table = 0;
    FakeLauncher launcher;
    OpenExtractedFile(&owner, path.toStdString(), table, launcher);

    const auto images = owner.findChildren<TFrmForm *>();
    const auto texts = owner.findChildren<TfrmMsg *>();
    QCOMPARE(images.size(), opensIn == "frm" ? 1 : 0);
    QCOMPARE(texts.size(), opensIn == "msg" ? 1 : 0);
    QCOMPARE(launcher.paths, opensIn == "program" ? QStringList{path} : QStringList());
    QVERIFY(launcher.urls.isEmpty());
    if (!texts.isEmpty())
        QCOMPARE(texts.front()->windowTitle(), path);
}

void TestOpenEntry::msgViewerUsesStoredTable()
{
    const QString path = m_dir.filePath(QStringLiteral("TEXT/TABLE.MSG"));
    QVERIFY(WriteTestFile(path, "{1}{}{x}\n"));
    QWidget owner;
    int table = 1;
    FakeLauncher launcher;
    OpenExtractedFile(&owner, path.toStdString(), table, launcher);
    const auto texts = owner.findChildren<TfrmMsg *>();
    QCOMPARE(texts.size(), 1);
    QCOMPARE(texts.front()->ComboBox1->currentText(), QStringLiteral("Fargus"));

    // The choice made in that viewer is the one the next viewer starts with.
    texts.front()->ComboBox1->setCurrentIndex(0);
    QCOMPARE(table, 0);
    OpenExtractedFile(&owner, path.toStdString(), table, launcher);
    const auto after = owner.findChildren<TfrmMsg *>();
    QCOMPARE(after.size(), 2);
    QCOMPARE(after.back()->ComboBox1->currentText(), QStringLiteral("Levaja"));
}

QTEST_MAIN(TestOpenEntry)
#include "tst_openentry.moc"
