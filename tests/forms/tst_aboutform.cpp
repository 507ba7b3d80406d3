// The About dialog: the same seven lines however often it is shown, no close
// box, Enter and Esc close it, and the web address opens in the browser.

#include "fakelauncher.h"
#include "forms/dialogs/aboutfrm.h"
#include "windowtest.h"

#include <QDate>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QtTest>

namespace {

QStringList Lines(const TAbout &about)
{
    QStringList lines;
    for (int i = 0; i < about.ListBox1->count(); ++i)
        lines << about.ListBox1->item(i)->text();
    return lines;
}

// Shows the dialog modally and closes it with `key`, as a user would.
int ShowAndPress(TAbout &about, Qt::Key key)
{
    QTimer::singleShot(0, &about, [&about, key] {
        QWidget *target = about.focusWidget() ? about.focusWidget() : &about;
        QTest::keyClick(target, key);
    });
    return about.exec();
}

} // namespace

class TestAboutForm : public QObject
{
    Q_OBJECT
private slots:
    void sameSevenLinesEveryTime();
    void keysClose_data();
    void keysClose();
    void noCloseBox();
    void addressOpensInBrowser();
    void buildDateText_data();
    void buildDateText();
};

void TestAboutForm::sameSevenLinesEveryTime()
{
    FakeLauncher launcher;
    TAbout about(nullptr, launcher);
    QCOMPARE(ShowAndPress(about, Qt::Key_Escape), int(QDialog::Accepted));
    QCOMPARE(ShowAndPress(about, Qt::Key_Return), int(QDialog::Accepted));

    const QStringList lines = Lines(about);
    QCOMPARE(lines.size(), 7);
    QCOMPARE(lines[0], QStringLiteral("Fallout 2 Crateview   ver. " CRATEVIEW_VERSION));
    QCOMPARE(lines[1], QString());
    QVERIFY2(QRegularExpression("^  \\S.*\\S$").match(lines[2]).hasMatch(), qPrintable(lines[2]));
    QVERIFY2(QRegularExpression("^    \\S.*\\S$").match(lines[3]).hasMatch(), qPrintable(lines[3]));
    QVERIFY2(QRegularExpression("^      \\S.*\\d{4}   Build <\\d\\d\\.\\d\\d\\.\\d\\d>$").match(lines[4]).hasMatch(),
        qPrintable(lines[4]));
    // The dialog and this test are compiled apart, maybe on either side of a
    // midnight: the dialog's date is this test's or the day before.
    const QDate testBuilt
        = QLocale::c().toDate(QString::fromLatin1(__DATE__).simplified(), QStringLiteral("MMM d yyyy"));
    const QString shown = lines[4].section(QStringLiteral("Build <"), 1).chopped(1);
    QVERIFY2(shown == BuildDateText(__DATE__) || shown == testBuilt.addDays(-1).toString(QStringLiteral("dd.MM.yy")),
        qPrintable(shown));
    QCOMPARE(lines[5], QString());
    QVERIFY2(QRegularExpression("^           E-mail:  [^\\s@]+@[^\\s@]+\\.[a-z]+$").match(lines[6]).hasMatch(),
        qPrintable(lines[6]));
}

void TestAboutForm::keysClose_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Enter") << int(Qt::Key_Return);
    QTest::newRow("Esc") << int(Qt::Key_Escape);
}

void TestAboutForm::keysClose()
{
    QFETCH(int, key);
    FakeLauncher launcher;
    TAbout about(nullptr, launcher);
    QCOMPARE(ShowAndPress(about, Qt::Key(key)), int(QDialog::Accepted));
    QVERIFY(!about.isVisible());
    QVERIFY(launcher.urls.isEmpty());
}

void TestAboutForm::noCloseBox()
{
    FakeLauncher launcher;
    TAbout about(nullptr, launcher);
    QCOMPARE(about.windowTitle(), QStringLiteral("About"));
    const Qt::WindowFlags flags = about.windowFlags();
    QVERIFY(flags.testFlag(Qt::CustomizeWindowHint));
    QVERIFY(!flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowSystemMenuHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinMaxButtonsHint));
    QVERIFY(flags.testFlag(Qt::WindowStaysOnTopHint));
    QCOMPARE(about.Button1->text(), QStringLiteral("&Ok"));
    QVERIFY(about.Button1->isDefault());
}

void TestAboutForm::addressOpensInBrowser()
{
    FakeLauncher launcher;
    TAbout about(nullptr, launcher);
    about.show();
    const QString address = about.Label1->text();
    QVERIFY(!address.isEmpty());
    QVERIFY(!address.contains("://"));
    QCOMPARE(about.Label1->cursor().shape(), Qt::PointingHandCursor);

    QTest::mouseClick(about.Label1, Qt::LeftButton);
    QCOMPARE(launcher.urls, QStringList{"http://" + address});
    // The dialog stays open.
    QVERIFY(about.isVisible());
    // A press that ends outside the address is no click.
    QTest::mousePress(about.Label1, Qt::LeftButton);
    QTest::mouseRelease(about.Label1, Qt::LeftButton, {}, QPoint(-5, -5));
    QCOMPARE(launcher.urls.size(), 1);
}

void TestAboutForm::buildDateText_data()
{
    QTest::addColumn<QByteArray>("compilerDate");
    QTest::addColumn<QString>("shown");
    QTest::newRow("one-digit day") << QByteArray("Mar  7 2025") << QStringLiteral("07.03.25");
    QTest::newRow("two-digit day") << QByteArray("Dec 31 1999") << QStringLiteral("31.12.99");
    QTest::newRow("new century") << QByteArray("Jan 10 2000") << QStringLiteral("10.01.00");
    QTest::newRow("not a date") << QByteArray("??? ?? ????") << QString();
}

void TestAboutForm::buildDateText()
{
    QFETCH(QByteArray, compilerDate);
    QFETCH(QString, shown);
    QCOMPARE(BuildDateText(compilerDate.constData()), shown);
}

CRATEVIEW_TEST_MAIN(TestAboutForm)
#include "tst_aboutform.moc"
