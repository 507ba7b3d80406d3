// The keys users expect: Enter, Backspace, Alt+Up, Ctrl+O, Ctrl+N, F5 and
// Esc, and a window that has the keyboard again after every dialog.

#include "fakedialogs.h"
#include "forms/mainform.h"
#include "forms/viewers/msgfrm.h"
#include "testarchives.h"
#include "windowfixture.h"
#include "windowtest.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QListView>
#include <QTest>
#include <QTimer>

class KeyboardTest : public QObject, WindowFixture
{
    Q_OBJECT

private:
    void openArchive()
    {
        writeArchive(path("k.dat"), {{"ART\\CRITTERS\\A.FRM", "a"}, {"ART\\B.MSG", "{1}{}{Hello.}\n"}, {"C.TXT", "c"}});
        QVERIFY(openInWindow(*m_form, *m_dialogs, path("k.dat")));
        activate();
    }

    void activate()
    {
        m_form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    }

    // A key pressed while the list has the keyboard.
    void pressInList(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        listView(*m_form)->setFocus();
        QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key), modifiers);
    }

private slots:
    void initTestCase() { prepareScratchFolder(); }

    void init() { openWindow(); }

    void cleanup() { closeWindow(); }

    void enterOpensAndBackspaceOrAltUpGoUp()
    {
        openArchive();
        selectItems(*m_form, {"ART"});
        pressInList(Qt::Key_Return);
        QCOMPARE(m_form->CurrentFolderPath(), std::string("ART\\"));
        selectItems(*m_form, {"CRITTERS"});
        pressInList(Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(m_form->CurrentFolderPath(), std::string("ART\\CRITTERS\\"));
        pressInList(Qt::Key_Backspace);
        QCOMPARE(m_form->CurrentFolderPath(), std::string("ART\\"));
        QTest::keyClick(m_form.get(), Qt::Key_Up, Qt::AltModifier);
        QCOMPARE(m_form->CurrentFolderPath(), std::string());

        // Enter on a file opens it; Esc closes its viewer.
        selectFolder(*m_form, "ART\\");
        selectItems(*m_form, {"B.MSG"});
        pressInList(Qt::Key_Return);
        auto *viewer = m_form->findChild<TfrmMsg *>();
        QVERIFY(viewer);
        viewer->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(viewer));
        // Esc on an open drop-down closes the drop-down only.
        auto *encoding = viewer->findChild<QComboBox *>();
        QVERIFY(encoding);
        encoding->showPopup();
        QTRY_VERIFY(encoding->view()->isVisible());
        QTest::keyClick(encoding->view(), Qt::Key_Escape);
        QTRY_VERIFY(!encoding->view()->isVisible());
        QVERIFY(viewer->isVisible());
        // Then Esc, wherever the keyboard is in the viewer, closes it.
        QTest::keyClick(viewer->focusWidget() ? viewer->focusWidget() : viewer, Qt::Key_Escape);
        QTRY_VERIFY(!viewer->isVisible());
    }

    void ctrlOCtrlNAndF5()
    {
        openArchive();
        QTest::keyClick(m_form.get(), Qt::Key_O, Qt::ControlModifier);
        QTest::keyClick(m_form.get(), Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(m_dialogs->fileFilters.size(), 3); // the first open, then these two

        // F5 reads the archive again from disk, in the folder shown.
        selectFolder(*m_form, "ART\\");
        writeArchive(path("k.dat"), namedRecords({"ART\\NEW.TXT", "OTHER.TXT"}));
        activate();
        QTest::keyClick(m_form.get(), Qt::Key_F5);
        QCOMPARE(m_form->CurrentFolderPath(), std::string("ART\\"));
        QCOMPARE(listCaptions(*m_form), QStringList({"NEW.TXT"}));
        QCOMPARE(m_dialogs->errors(), QStringList());
    }

    void theWindowHasTheKeyboardAgainAfterADialog()
    {
        openArchive();
        // A dialog that leaves another window active, as one does when no
        // window manager hands the keyboard back.
        QWidget elsewhere;
        elsewhere.show();
        m_dialogs->messageAnswers.push_back(QMessageBox::No);
        m_dialogs->duringMessage = [&elsewhere] {
            elsewhere.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&elsewhere));
        };
        selectItems(*m_form, {"C.TXT"});
        action(*m_form, "ToolButton8")->trigger(); // asks before deleting; answered No
        QTRY_COMPARE(QApplication::activeWindow(), m_form.get());
        // And its shortcuts work.
        QTest::keyClick(m_form.get(), Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(m_dialogs->fileFilters.size(), 2);
    }
};

CRATEVIEW_TEST_MAIN(KeyboardTest)
#include "tst_keyboard.moc"
