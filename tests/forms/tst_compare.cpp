// File > "Compare with...": the open archive against another archive or a
// folder in four groups with their filters, and the differences extracted
// from this archive or imported from the other side.

#include "archive/archivecompare.h"
#include "archive/datfile.h"
#include "fakedialogs.h"
#include "forms/dialogs/extract.h"
#include "forms/mainform.h"
#include "recordinghost.h"
#include "testarchives.h"
#include "windowfixture.h"
#include "windowtest.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

class CompareTest : public QObject, WindowFixture
{
    Q_OBJECT

private:
    // This archive: one name it alone holds, one that differs, and two that
    // are the same (one of them compressed here only, one spelled otherwise).
    void openThisArchive()
    {
        writeArchive(path("this.dat"),
            {{"same.txt", "s"}, {"diff.txt", "1"}, {"only\\this.txt", "t"}, {"packed.msg", "abc", true}});
        QVERIFY(openInWindow(*m_form, *m_dialogs, path("this.dat")));
    }

    // The other side, as an archive and as a folder of the same content.
    void writeOther()
    {
        writeArchive(
            path("other.dat"), {{"SAME.TXT", "s"}, {"diff.txt", "22"}, {"new\\x.msg", "n"}, {"packed.msg", "abc"}});
        writeFile(path("other/SAME.TXT"), "s");
        writeFile(path("other/diff.txt"), "22");
        writeFile(path("other/new/x.msg"), "n");
        writeFile(path("other/packed.msg"), "abc");
    }

    QWidget *window() const { return m_form->findChild<QWidget *>(QStringLiteral("CompareForm")); }
    template <typename Part> Part *part(const char *name) const
    {
        return window()->findChild<Part *>(QString::fromLatin1(name));
    }

    void compareWith(bool folder)
    {
        action(*m_form, "Compare1")->trigger();
        QVERIFY(window() && window()->isVisible());
        if (folder) {
            m_dialogs->folderAnswers.push_back(path("other"));
            part<QPushButton>("FolderButton")->click();
        } else {
            m_dialogs->openFileAnswers.push_back(path("other.dat"));
            part<QPushButton>("ArchiveButton")->click();
        }
    }

    // The rows shown, as "mark name".
    QStringList shown() const
    {
        QStringList rows;
        const auto *list = part<QTreeWidget>("Differences");
        for (int row = 0; row < list->topLevelItemCount(); ++row)
            if (!list->topLevelItem(row)->isHidden())
                rows << list->topLevelItem(row)->text(0) + " " + list->topLevelItem(row)->text(1);
        return rows;
    }

    // The engine's comparison of the two archive files, as "kind name" for those that are not the same.
    QStringList engineDifferences() const
    {
        testsupport::RecordingHost firstHost;
        testsupport::RecordingHost secondHost;
        const TDatFile first(path("this.dat").toStdString(), 1, firstHost);
        const TDatFile second(path("other.dat").toStdString(), 1, secondHost);
        QStringList differences;
        for (const archivecompare::Item &item :
            archivecompare::compareArchives(first, second, "", [] { return true; }).items)
            if (item.kind != archivecompare::Kind::Same)
                differences << QString::number(static_cast<int>(item.kind)) + " " + QString::fromStdString(item.name);
        return differences;
    }

private slots:
    void initTestCase() { prepareScratchFolder(); }

    void init() { openWindow(); }

    void cleanup() { closeWindow(); }

    void showsTheFourGroupsWithFilters_data()
    {
        QTest::addColumn<bool>("folder");
        QTest::newRow("another archive") << false;
        QTest::newRow("a folder") << true;
    }

    void showsTheFourGroupsWithFilters()
    {
        QFETCH(bool, folder);
        openThisArchive();
        writeOther();
        compareWith(folder);
        // Names paired as the game pairs them, content by the bytes it extracts to.
        QCOMPARE(shown(), QStringList({"~ diff.txt", "+ new\\x.msg", "- only\\this.txt"}));
        QCOMPARE(part<QLabel>("CountLabel")->text(),
            QStringLiteral("1 only in the other, 1 only in this archive, 1 different, 2 the same"));

        part<QCheckBox>("SameBox")->setChecked(true);
        QCOMPARE(
            shown(), QStringList({"~ diff.txt", "+ new\\x.msg", "- only\\this.txt", "= packed.msg", "= same.txt"}));
        part<QCheckBox>("OnlyInThisBox")->setChecked(false);
        part<QCheckBox>("DifferentBox")->setChecked(false);
        QCOMPARE(shown(), QStringList({"+ new\\x.msg", "= packed.msg", "= same.txt"}));
        part<QCheckBox>("OnlyInOtherBox")->setChecked(false);
        part<QCheckBox>("SameBox")->setChecked(false);
        QCOMPARE(shown(), QStringList());
    }

    void extractsThisArchivesCopiesOfTheSelection()
    {
        openThisArchive();
        writeOther();
        compareWith(false);
        part<QTreeWidget>("Differences")->selectAll();
        const QString destination = path("out");
        QDir().mkpath(destination);
        m_dialogs->folderAnswers.push_back(destination);
        part<QPushButton>("ExtractButton")->click();
        // Only what this archive holds; the hidden same names are not selected.
        QCOMPARE(fileBytes(destination + "/diff.txt"), QByteArray("1"));
        QCOMPARE(fileBytes(destination + "/only/this.txt"), QByteArray("t"));
        QVERIFY(!QDir(destination + "/new").exists());
        QVERIFY(!QFileInfo::exists(destination + "/same.txt"));
    }

    void importingTheDifferencesLeavesOnlyWhatThisArchiveAloneHolds_data() { showsTheFourGroupsWithFilters_data(); }

    void importingTheDifferencesLeavesOnlyWhatThisArchiveAloneHolds()
    {
        QFETCH(bool, folder);
        openThisArchive();
        writeOther();
        compareWith(folder);
        part<QTreeWidget>("Differences")->selectAll();
        part<QPushButton>("ImportButton")->click();
        QCOMPARE(m_dialogs->errors(), QStringList());
        // Compared again at once; the engine agrees.
        QCOMPARE(shown(), QStringList({"- only\\this.txt"}));
        QCOMPARE(engineDifferences(), QStringList({"0 only\\this.txt"}));
        QCOMPARE(listCaptions(*m_form), QStringList({"new", "only", "diff.txt", "packed.msg", "same.txt"}));
    }

    void cancelWhileTheOtherArchivesCopiesAreMadeImportsNothing()
    {
        openThisArchive();
        writeOther();
        compareWith(false);
        part<QTreeWidget>("Differences")->selectAll();
        // Cancel, confirmed, as soon as the progress window pumps.
        m_dialogs->messageAnswers.push_back(QMessageBox::Yes);
        QTimer::singleShot(0, m_form.get(), [this] {
            if (TExtractForm *progress = progressDialog(*m_form))
                progress->findChild<QPushButton *>(QStringLiteral("Button1"))->click();
        });
        part<QPushButton>("ImportButton")->click();
        QCOMPARE(m_dialogs->errors(), QStringList());
        QCOMPARE(engineDifferences(), QStringList({"2 diff.txt", "1 new\\x.msg", "0 only\\this.txt"}));
    }
};

CRATEVIEW_TEST_MAIN(CompareTest)
#include "tst_compare.moc"
