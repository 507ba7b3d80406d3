// Finding things: sorting the list by a column with folders first, the
// filter field, and Edit > Find over the whole archive, by name or by the
// text inside the entries.

#include "fakedialogs.h"
#include "forms/dialogs/extract.h"
#include "forms/mainform.h"
#include "forms/models/namepattern.h"
#include "forms/viewers/msgfrm.h"
#include "forms/viewers/textfrm.h"
#include "testarchives.h"
#include "windowfixture.h"
#include "windowtest.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

// Every case gets a new window from init and drives it as a user would. The Find window is reached
// through object names, and the helpers that read its results or count do not check that it
// exists, so find() has to run first.
class FindingTest : public QObject, WindowFixture
{
    Q_OBJECT

private:
    // The entries are neither in name order nor in size order, so each sort has something to move.
    // Only a.frm is written packed, and the empty three.msg adds an entry to z without adding to
    // its size.
    void openArchive()
    {
        // Sizes: a 3, B 1, c 2 bytes; folder z holds 10 bytes, folder Y 1.
        writeArchive(path("f.dat"),
            {{"c.txt", "cc"}, {"z\\one.msg", "0123456789"}, {"a.frm", std::string(300, 'a'), true}, {"B.TXT", "b"},
                {"Y\\two.msg", "2"}, {"z\\deep\\three.msg", ""}});
        QVERIFY(openInWindow(*m_form, *m_dialogs, path("f.dat")));
    }

    void clickHeader(int column)
    {
        // The click goes to the header's viewport, which is the widget that receives the mouse, at
        // a point 5 pixels into the section and halfway down. The viewport position takes
        // horizontal scrolling into account.
        QHeaderView *header = listView(*m_form)->detailView()->horizontalHeader();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
            QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
    }

    QWidget *findWindow() const { return m_form->findChild<QWidget *>(QStringLiteral("FindForm")); }

    void find(const QString &pattern, const QString &text = QString())
    {
        action(*m_form, "Find1")->trigger();
        // A failed check here leaves only this helper, not the case that called it; it keeps the
        // lines below from using a null window.
        QVERIFY(findWindow() && findWindow()->isVisible());
        findWindow()->findChild<QLineEdit *>(QStringLiteral("PatternEdit"))->setText(pattern);
        // Both fields are set each time, so calling without a text clears the words left by an
        // earlier search.
        findWindow()->findChild<QLineEdit *>(QStringLiteral("ContainingEdit"))->setText(text);
        findWindow()->findChild<QPushButton *>(QStringLiteral("FindButton"))->click();
    }

    // Texts in several types, one of them in Windows-1251, and a non-text entry holding the words.
    void openTextArchive()
    {
        writeArchive(path("t.dat"),
            {{"text\\a.msg", "{100}{}{Hello World}\n# no match\n{101}{}\r\n{second HELLO}\n", true},
                {"art\\c.frm", "hello"}, {"text\\b.txt", "first\nsecond line\n\xEF\xF0\xE8\xE2\xE5\xF2 \xCC\xC8\xD0"},
                {"data\\d.ini", "HeLLo=1\n"}});
        QVERIFY(openInWindow(*m_form, *m_dialogs, path("t.dat")));
    }

    // Each result as "folder+name:line:text".
    QStringList lineResults() const
    {
        QStringList found;
        // The columns are name, folder, line and text. The folder already ends with its separator,
        // so joining columns 1 and 0 gives the full entry name, and a search by name alone leaves
        // the last two parts empty.
        const QAbstractItemModel *model = findWindow()->findChild<QTableView *>(QStringLiteral("Results"))->model();
        for (int row = 0; row < model->rowCount(); ++row)
            found << model->index(row, 1).data().toString() + model->index(row, 0).data().toString() + ":"
                    + model->index(row, 2).data().toString() + ":" + model->index(row, 3).data().toString();
        return found;
    }

    QString countText() const { return findWindow()->findChild<QLabel *>(QStringLiteral("CountLabel"))->text(); }

    void openResult(int row)
    {
        auto *view = findWindow()->findChild<QTableView *>(QStringLiteral("Results"));
        // The signal is emitted directly, standing in for a double-click or Enter on the row.
        emit view->activated(view->model()->index(row, 0));
    }

    QStringList results() const
    {
        QStringList found;
        const QAbstractItemModel *model = findWindow()->findChild<QTableView *>(QStringLiteral("Results"))->model();
        for (int row = 0; row < model->rowCount(); ++row)
            found << model->index(row, 1).data().toString() + model->index(row, 0).data().toString();
        return found;
    }

private slots:
    void initTestCase() { prepareScratchFolder(); }

    void init() { openWindow(); }

    void cleanup() { closeWindow(); }

    void headersSortWithFoldersFirst()
    {
        openArchive();
        QCOMPARE(listCaptions(*m_form), QStringList({"z", "Y", "c.txt", "a.frm", "B.TXT"})); // directory order
        action(*m_form, "ToolButton13")->trigger();
        // Selected before any sorting so that its row changes: c.txt goes from row 2 to row 4,
        // back to 2, and then to 3, where the check at the end expects it.
        selectItems(*m_form, {"c.txt"});

        clickHeader(0); // name, ascending, either case
        // A comparison by character code would put B.TXT before a.frm, as capitals come first, so
        // this order shows that case is ignored.
        QCOMPARE(listCaptions(*m_form), QStringList({"Y", "z", "a.frm", "B.TXT", "c.txt"}));
        clickHeader(0); // the same column again: descending, folders still first
        QCOMPARE(listCaptions(*m_form), QStringList({"z", "Y", "c.txt", "B.TXT", "a.frm"}));
        // A new column starts ascending again even though the last one was descending. Y counts 1
        // byte and z 10 from its two entries, while the files have 1, 2 and 300.
        clickHeader(2); // real size; a folder counts what is below it
        QCOMPARE(listCaptions(*m_form), QStringList({"Y", "z", "B.TXT", "c.txt", "a.frm"}));
        // B.TXT and c.txt tie as Normal. They have to come out in that order and not as they stand
        // in the directory, where c.txt is first.
        clickHeader(1); // type: Normal before Packed
        QCOMPARE(listCaptions(*m_form), QStringList({"Y", "z", "B.TXT", "c.txt", "a.frm"}));
        // The selection followed its item.
        QCOMPARE(listView(*m_form)->selectedRows(), std::vector<int>{3});
        QCOMPARE(panel(*m_form, 2), QStringLiteral("1 item(s) selected, 2 bytes"));
    }

    void arrangeIconsSortsTheOtherViews()
    {
        openArchive();
        // No order is marked at the start because the list still shows the directory's own order.
        for (const char *item : {"byName1", "byType1", "bySize1"})
            QVERIFY(!action(*m_form, item)->isChecked());
        // The menu is not really popped up, so the signal that precedes its showing is sent by
        // hand to let the window prepare the menu's items.
        emit menu(*m_form, "PopupMenu1")->aboutToShow();
        action(*m_form, "bySize1")->trigger();
        QCOMPARE(listCaptions(*m_form), QStringList({"Y", "z", "B.TXT", "c.txt", "a.frm"}));
        QVERIFY(action(*m_form, "bySize1")->isChecked());
        action(*m_form, "byName1")->trigger();
        QCOMPARE(listCaptions(*m_form), QStringList({"Y", "z", "a.frm", "B.TXT", "c.txt"}));
        QVERIFY(!action(*m_form, "bySize1")->isChecked());
        // The order holds for the next folder too.
        selectFolder(*m_form, "z\\");
        QCOMPARE(listCaptions(*m_form), QStringList({"deep", "one.msg"}));
    }

    void theFilterNarrowsTheFolderAsYouType()
    {
        openArchive();
        m_form->activateWindow();
        // Without an active window there is no focus widget, and the key events below would have
        // nowhere to go.
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
        QLineEdit *filter = filterEdit(*m_form);

        listView(*m_form)->setFocus();
        // The key is sent to whatever has the focus, because the list passes the focus to a view
        // inside it. The slash must move the focus without being typed, which the later check for
        // exactly "T" confirms.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Slash);
        QCOMPARE(QApplication::focusWidget(), filter);
        // A capital T finds both c.txt and B.TXT, so case is ignored. The folders z and Y are
        // filtered out like files, and what is left keeps the directory's order.
        QTest::keyClicks(filter, "T");
        QCOMPARE(listCaptions(*m_form), QStringList({"c.txt", "B.TXT"}));
        QTest::keyClicks(filter, "x");
        QCOMPARE(listCaptions(*m_form), QStringList({"c.txt", "B.TXT"}));
        // Backspace edits the filter; it does not go up.
        QTest::keyClick(filter, Qt::Key_Backspace);
        QCOMPARE(filter->text(), QStringLiteral("T"));
        // The counts say how many of the folder's items the filter lets through.
        QCOMPARE(panel(*m_form, 1), QStringLiteral("2 of 5 shown"));

        // Esc empties the field and gives the keyboard back to the list.
        QTest::keyClick(filter, Qt::Key_Escape);
        QCOMPARE(filter->text(), QString());
        QCOMPARE(listCaptions(*m_form).size(), 5);
        QCOMPARE(panel(*m_form, 1), QStringLiteral("2 folder(s) and 3 file(s)"));
        // The focus sits on a widget inside the list, so the check asks for an ancestor and not
        // for the list itself.
        QVERIFY(listView(*m_form)->isAncestorOf(QApplication::focusWidget()));

        // Ctrl+L from anywhere in the window; another folder starts unfiltered.
        QTest::keyClick(m_form.get(), Qt::Key_L, Qt::ControlModifier);
        QCOMPARE(QApplication::focusWidget(), filter);
        // No name at the root contains an o. In z the letter would match one.msg but not deep, so
        // seeing both there shows that the filter was really dropped.
        QTest::keyClicks(filter, "o");
        QCOMPARE(listCaptions(*m_form), QStringList());
        selectFolder(*m_form, "z\\");
        QCOMPARE(filter->text(), QString());
        QCOMPARE(listCaptions(*m_form), QStringList({"deep", "one.msg"}));
    }

    void patternsMatchAsTheGameMatchesNames_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("matches");
        QTest::newRow("star, either case") << "*.FRM"
                                           << "art\\critters\\hmjmp.frm" << true;
        // A pattern with a wildcard has to cover the whole name, so the trailing .bak is not
        // ignored.
        QTest::newRow("a star needs the rest") << "*.frm"
                                               << "art\\a.frm.bak" << false;
        QTest::newRow("question mark is one character") << "a?.msg"
                                                        << "text\\ab.msg" << true;
        QTest::newRow("question mark is not zero") << "a?.msg"
                                                   << "text\\a.msg" << false;
        // The pattern has no separator, so only the file name a.frm is searched, and the match in
        // the folder part does not count.
        QTest::newRow("plain text is contained") << "crit"
                                                 << "art\\critters\\a.frm" << false;
        QTest::newRow("plain text in the file name") << "jmp"
                                                     << "art\\critters\\hmjmp.frm" << true;
        // With a separator in it the pattern is held against the full path. A forward slash stands
        // for the archive's backslash, and case is ignored.
        QTest::newRow("the folder counts with a separator") << "art/*/a.*"
                                                            << "ART\\CRITTERS\\A.FRM" << true;
        // One star covers critters\x\a here, separators included, so such a pattern reaches into
        // subfolders at any depth.
        QTest::newRow("star across folders") << "art\\*.frm"
                                             << "art\\critters\\x\\a.frm" << true;
        // The a matches at index 1 and the b at 3. The c at 5 is not the end of the name, so the
        // last star has to stretch on to the c at 7; a matcher that settles for the first c would
        // fail.
        QTest::newRow("stars backtrack") << "*a*b*c"
                                         << "xaybzcac" << true;
        // An empty text is contained in every name, so this needs a rule of its own. A search by
        // words with no pattern still looks through all text entries, so that case cannot rest on
        // this match.
        QTest::newRow("empty finds nothing") << ""
                                             << "a.txt" << false;
    }

    void patternsMatchAsTheGameMatchesNames()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, name);
        QFETCH(bool, matches);
        QCOMPARE(NamePattern(pattern.toStdString()).matches(name.toStdString()), matches);
    }

    void findListsTheWholeArchiveAndShowsAResult()
    {
        openArchive();
        find(QStringLiteral("*.MSG"));
        // The results keep the order of the archive's directory, with entries of different folders
        // mixed, and are not grouped or sorted.
        QCOMPARE(results(), QStringList({"z\\one.msg", "Y\\two.msg", "z\\deep\\three.msg"}));
        QCOMPARE(
            findWindow()->findChild<QLabel *>(QStringLiteral("CountLabel"))->text(), QStringLiteral("3 entries found"));

        // A double-click (or Enter) goes to the folder and selects the entry there.
        auto *view = findWindow()->findChild<QTableView *>(QStringLiteral("Results"));
        // Row 2 is z\deep\three.msg, the only entry in its folder, so it must end up selected as
        // row 0 there.
        emit view->activated(view->model()->index(2, 0));
        QCOMPARE(m_form->CurrentFolderPath(), std::string("z\\deep\\"));
        QCOMPARE(listView(*m_form)->selectedRows(), std::vector<int>{0});
        QCOMPARE(listCaptions(*m_form), QStringList({"three.msg"}));

        // A filtered list is cleared so the entry can be shown.
        selectFolder(*m_form, "");
        // The filter would hide B.TXT from the list. The view fetched above stays in use after the
        // next search because the Find window is reused.
        filterEdit(*m_form)->setText(QStringLiteral("frm"));
        find(QStringLiteral("b.txt"));
        emit view->activated(view->model()->index(0, 0));
        QCOMPARE(filterEdit(*m_form)->text(), QString());
        QCOMPARE(listView(*m_form)->selectedRows().size(), std::size_t(1));
        QCOMPARE(listView(*m_form)->model()->item(listView(*m_form)->selectedRows().front()).caption,
            QStringLiteral("B.TXT"));

        // Opening another archive forgets the results.
        writeArchive(path("other.dat"), namedRecords({"X.TXT"}));
        QVERIFY(openInWindow(*m_form, *m_dialogs, path("other.dat")));
        // Results left over would name entries that the newly opened archive does not have.
        QCOMPARE(results(), QStringList());
    }

    void containingTextFindsTheLinesOfTextEntriesInAnyCase()
    {
        openTextArchive();
        // Words alone look through every text entry; the .frm is no text.
        find(QString(), QStringLiteral("hello"));
        QCOMPARE(lineResults(),
            QStringList(
                {"text\\a.msg:1:{100}{}{Hello World}", "text\\a.msg:4:{second HELLO}", "data\\d.ini:1:HeLLo=1"}));
        QCOMPARE(countText(), QStringLiteral("3 lines found"));

        // The name pattern narrows the entries searched.
        find(QStringLiteral("*.ini"), QStringLiteral("HELLO"));
        // The pattern drops both hits in a.msg, although the words match there too.
        QCOMPARE(lineResults(), QStringList({"data\\d.ini:1:HeLLo=1"}));

        // Decoded with the viewers' encoding, so upper and lower case of other alphabets match too.
        m_form->MsgEncoding = crateview::TextEncoding::Windows1251;
        // The lower-case letters have other bytes in Windows-1251 than the capitals in the
        // archive, so comparing undecoded bytes, or folding only Latin letters, would find
        // nothing.
        find(QStringLiteral("*.txt"), QString::fromUtf8("\u043c\u0438\u0440"));
        QCOMPARE(lineResults(),
            QStringList({QString::fromUtf8("text\\b.txt:3:\u043f\u0440\u0438\u0432\u0435\u0442 \u041c\u0418\u0420")}));

        // Without words the results are names again, with no line.
        find(QStringLiteral("*.msg"));
        QCOMPARE(lineResults(), QStringList({"text\\a.msg::"}));
        QCOMPARE(countText(), QStringLiteral("1 entries found"));
    }

    void aFoundLineOpensInItsViewerAtThatRow()
    {
        openTextArchive();
        m_form->MsgEncoding = crateview::TextEncoding::Windows1251;
        find(QString(), QStringLiteral("hello"));
        // Line 4 closes the entry that line 3 opens: the viewer's third row.
        openResult(1);
        auto *messages = m_form->findChild<TfrmMsg *>();
        QVERIFY(messages);
        QCOMPARE(messages->ListView1->indexOfTopLevelItem(messages->ListView1->currentItem()), 2);
        QCOMPARE(messages->ListView1->currentItem()->text(2), QStringLiteral("second HELLO"));

        find(QString(), QStringLiteral("line"));
        QCOMPARE(lineResults(), QStringList({"text\\b.txt:2:second line"}));
        openResult(0);
        auto *text = m_form->findChild<TTextForm *>();
        QVERIFY(text);
        QCOMPARE(text->TextView->textCursor().blockNumber(), 1);
        QCOMPARE(text->TextView->textCursor().selectedText(), QStringLiteral("second line"));
    }

    void cancelStopsTheSearchOfText()
    {
        openTextArchive();
        // Cancel, confirmed, as soon as the progress window pumps.
        m_dialogs->messageAnswers.push_back(QMessageBox::Yes);
        // The timer is set before the search because find() does not return until the search is
        // over; it fires when the progress window lets events run. Were there no progress window,
        // nothing would be clicked and the search would end with its three lines, failing the
        // checks.
        QTimer::singleShot(0, m_form.get(), [this] {
            if (TExtractForm *progress = progressDialog(*m_form))
                progress->findChild<QPushButton *>(QStringLiteral("Button1"))->click();
        });
        find(QString(), QStringLiteral("hello"));
        QCOMPARE(lineResults(), QStringList());
        QCOMPARE(countText(), QStringLiteral("0 lines found before the search was cancelled"));
        // Stopping is the user's choice, so it must not be reported as an error.
        QCOMPARE(m_dialogs->errors(), QStringList());
    }
};

CRATEVIEW_TEST_MAIN(FindingTest)
#include "tst_finding.moc"
