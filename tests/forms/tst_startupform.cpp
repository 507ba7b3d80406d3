// The startup dialog: OK only while "DAT file" is selected, the tab decides
// between opening and creating an archive, and the ways out without either.

#include "forms/dialogs/startup.h"
#include "windowtest.h"

#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>
#include <QtTest>
#include <memory>

namespace {

// What OpenArchive was called with, and whether the dialog was out of sight then.
struct Calls {
    QList<int> openExisting;
    QList<bool> dialogVisible;
};

std::unique_ptr<TStartupForm> MakeDialog(Calls &calls)
{
    auto dialog = std::make_unique<TStartupForm>(nullptr, [&calls](int openExisting) {
        calls.openExisting << openExisting;
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (qobject_cast<TStartupForm *>(window))
                calls.dialogVisible << window->isVisible();
        }
    });
    return dialog;
}

QPoint ItemCentre(const TStartupForm &dialog)
{
    return dialog.ListView1->visualItemRect(dialog.ListView1->item(0)).center();
}

// A point of the list's empty area, right of the only item.
QPoint EmptyArea(const TStartupForm &dialog)
{
    return {dialog.ListView1->viewport()->width() - 5, dialog.ListView1->viewport()->height() / 2};
}

// The events of a real double-click: QTest::mouseDClick alone sends only the
// double-click event, without the first click that updates the selection.
void DoubleClick(QWidget *viewport, QPoint pos)
{
    QTest::mouseClick(viewport, Qt::LeftButton, {}, pos);
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, pos);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, pos);
}

// Runs the dialog modally; `script` works it once the loop runs.
int RunModal(TStartupForm &dialog, const std::function<void()> &script)
{
    QTimer::singleShot(0, &dialog, script);
    return dialog.exec();
}

} // namespace

class TestStartupForm : public QObject
{
    Q_OBJECT
private slots:
    void layout();
    void okFollowsSelection();
    void tabDecidesCommand_data();
    void tabDecidesCommand();
    void enterAloneOpens();
    void doubleClickActsAsOkOnlyWithSelection();
    void leavingWithoutCommand_data();
    void leavingWithoutCommand();
};

void TestStartupForm::layout()
{
    Calls calls;
    const auto dialog = MakeDialog(calls);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Startup form"));
    const Qt::WindowFlags flags = dialog->windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(flags.testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(!dialog->windowIcon().isNull());

    QCOMPARE(dialog->TabControl1->count(), 2);
    QCOMPARE(dialog->TabControl1->tabText(0), QStringLiteral("Open"));
    QCOMPARE(dialog->TabControl1->tabText(1), QStringLiteral("New"));
    QCOMPARE(dialog->TabControl1->currentIndex(), 0);
    QCOMPARE(dialog->ListView1->count(), 1);
    QCOMPARE(dialog->ListView1->item(0)->text(), QStringLiteral("DAT file"));
    QCOMPARE(dialog->ListView1->iconSize(), QSize(32, 32));
    QVERIFY(!dialog->ListView1->item(0)->icon().isNull());
    // The first tab's item is chosen from the start.
    QCOMPARE(dialog->ListView1->selectedItems().size(), 1);
    QCOMPARE(dialog->Button1->text(), QStringLiteral("OK"));
    QVERIFY(dialog->Button1->isDefault());
    QCOMPARE(dialog->Button2->text(), QStringLiteral("Cancel"));
}

void TestStartupForm::okFollowsSelection()
{
    Calls calls;
    const auto dialog = MakeDialog(calls);
    dialog->show();
    QVERIFY(dialog->Button1->isEnabled());
    dialog->ListView1->clearSelection();
    QVERIFY(!dialog->Button1->isEnabled());
    // Enter presses nothing while OK is disabled.
    QTest::keyClick(dialog.get(), Qt::Key_Return);
    QVERIFY(calls.openExisting.isEmpty());

    QTest::mouseClick(dialog->ListView1->viewport(), Qt::LeftButton, {}, ItemCentre(*dialog));
    QCOMPARE(dialog->ListView1->selectedItems().size(), 1);
    QVERIFY(dialog->Button1->isEnabled());

    QTest::mouseClick(dialog->ListView1->viewport(), Qt::LeftButton, {}, EmptyArea(*dialog));
    QVERIFY(dialog->ListView1->selectedItems().isEmpty());
    QVERIFY(!dialog->Button1->isEnabled());

    dialog->ListView1->item(0)->setSelected(true);
    QVERIFY(dialog->Button1->isEnabled());
    dialog->ListView1->clearSelection();
    QVERIFY(!dialog->Button1->isEnabled());
    QVERIFY(calls.openExisting.isEmpty());
}

void TestStartupForm::tabDecidesCommand_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<bool>("pressEnter");
    QTest::addColumn<int>("openExisting");
    QTest::newRow("Open, clicked") << 0 << false << 1;
    QTest::newRow("New, clicked") << 1 << false << 0;
    QTest::newRow("New, Enter") << 1 << true << 0;
    QTest::newRow("Open again after New") << 0 << true << 1;
}

void TestStartupForm::tabDecidesCommand()
{
    QFETCH(int, tab);
    QFETCH(bool, pressEnter);
    QFETCH(int, openExisting);

    Calls calls;
    const auto dialog = MakeDialog(calls);
    const int result = RunModal(*dialog, [&] {
        dialog->TabControl1->setCurrentIndex(1);
        dialog->TabControl1->setCurrentIndex(tab);
        QTest::mouseClick(dialog->ListView1->viewport(), Qt::LeftButton, {}, ItemCentre(*dialog));
        if (pressEnter)
            QTest::keyClick(dialog.get(), Qt::Key_Return);
        else
            QTest::mouseClick(dialog->Button1, Qt::LeftButton);
    });
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(calls.openExisting, QList<int>{openExisting});
    // The dialog was out of the way while the command ran.
    QCOMPARE(calls.dialogVisible, QList<bool>{false});
    QVERIFY(!dialog->isVisible());
}

void TestStartupForm::enterAloneOpens()
{
    Calls calls;
    const auto dialog = MakeDialog(calls);
    const int result = RunModal(*dialog, [&] { QTest::keyClick(dialog.get(), Qt::Key_Return); });
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(calls.openExisting, QList<int>{1});
}

void TestStartupForm::doubleClickActsAsOkOnlyWithSelection()
{
    Calls calls;
    const auto dialog = MakeDialog(calls);
    dialog->show();
    dialog->ListView1->clearSelection();
    // On the empty area with nothing selected: nothing happens.
    DoubleClick(dialog->ListView1->viewport(), EmptyArea(*dialog));
    QVERIFY(calls.openExisting.isEmpty());
    QVERIFY(dialog->isVisible());
    // With the item selected, a double-click on the empty area first clears the selection.
    dialog->ListView1->item(0)->setSelected(true);
    DoubleClick(dialog->ListView1->viewport(), EmptyArea(*dialog));
    QVERIFY(calls.openExisting.isEmpty());
    QVERIFY(dialog->isVisible());

    // On the item, on the "New" tab: as OK.
    dialog->TabControl1->setCurrentIndex(1);
    DoubleClick(dialog->ListView1->viewport(), ItemCentre(*dialog));
    QCOMPARE(calls.openExisting, QList<int>{0});
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    QVERIFY(!dialog->isVisible());
}

void TestStartupForm::leavingWithoutCommand_data()
{
    QTest::addColumn<QString>("way");
    QTest::newRow("Cancel") << QStringLiteral("cancel");
    QTest::newRow("Esc") << QStringLiteral("escape");
    QTest::newRow("close box") << QStringLiteral("close");
}

void TestStartupForm::leavingWithoutCommand()
{
    QFETCH(QString, way);
    Calls calls;
    const auto dialog = MakeDialog(calls);
    const int result = RunModal(*dialog, [&] {
        // Even with the choice made.
        dialog->ListView1->item(0)->setSelected(true);
        if (way == "cancel")
            QTest::mouseClick(dialog->Button2, Qt::LeftButton);
        else if (way == "escape")
            QTest::keyClick(dialog->ListView1, Qt::Key_Escape);
        else
            dialog->close();
    });
    QCOMPARE(result, int(QDialog::Rejected));
    QVERIFY(calls.openExisting.isEmpty());
}

CRATEVIEW_TEST_MAIN(TestStartupForm)
#include "tst_startupform.moc"
