// Opening, creating and reloading archives, the recent archives, the four
// views, sorting and filtering the list, selecting all, the menus'
// availability and leaving the program.

#include "forms/dialogs/comparewindow.h"
#include "forms/dialogs/findform.h"
#include "forms/mainform.h"
#include "forms/models/foldertreemodel.h"
#include "forms/session/archivesession.h"
#include "forms/widgets/displaytext.h"
#include "platform/desktop/userdialogs.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QStatusBar>
#include <QTreeView>
#include <algorithm>

namespace {

// Both the save and the open dialog of OpenArchive use this filter.
const QString ArchiveFilter = QStringLiteral("Fallout2 Data File (*.dat)");

// Lowers only the ASCII letters, on a copy: 'D' becomes 'D' - 'A' + 'a', which is 'd'. Other bytes
// pass unchanged whatever the locale, so "PATCH.DAT" matches just as "patch.dat" does.
bool holdsDat(const std::string &name)
{
    std::string low = name;
    std::transform(low.begin(), low.end(), low.begin(),
        [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
    return low.find(".dat") != std::string::npos;
}

} // namespace

// 0 asks for a name to save under and creates an archive; any other value asks for an existing
// one. Cancelling either dialog returns before anything is touched, so the open archive stays. A
// new name without the ending gets it: "mods" becomes "mods.dat", while "Mods.DAT" is kept.
void TForm1::OpenArchive(int openExisting)
{
    std::string name;
    if (openExisting == 0) {
        const QString chosen = m_dialogs.saveFileName(this, ArchiveFilter);
        if (chosen.isEmpty())
            return;
        name = diskPath(chosen);
        // Any ".dat" in the name counts, wherever it stands and in either case.
        if (!holdsDat(name))
            name += ".dat";
    } else {
        const QString chosen = m_dialogs.openFileName(this, ArchiveFilter, QString());
        if (chosen.isEmpty())
            return;
        name = diskPath(chosen);
    }
    // The default folders are made only after the new archive has opened; the order of the tests
    // keeps a failed open from reaching CreateDefaultFolders.
    if (replaceArchive(name, openExisting) && openExisting == 0)
        CreateDefaultFolders();
}

void TForm1::OpenArchiveFile(const std::string &path)
{
    replaceArchive(path, 1);
}

// The one way in for opening, creating and reloading. It asks about edited copies before the
// session is touched, so a refusal leaves the present archive as it is. The tree is built only
// after a successful open.
bool TForm1::replaceArchive(const std::string &name, int openExisting, const std::string &show)
{
    StatusBar1->clearMessage();
    // Reading the same archive again keeps its edited copies.
    if (m_session->isOpen() && m_session->archive()->FileName() != name && !letEditedCopiesGo())
        return false;
    if (!m_session->open(name, openExisting))
        return false;
    buildFolderTree(show);
    return true;
}

// Answers the session's opened signal and resets what belonged to the previous archive. The folder
// tree is not filled here; replaceArchive does that once the session's open has returned.
void TForm1::archiveOpened()
{
    const std::string &name = m_session->archive()->FileName();
    // Another archive's list starts unfiltered.
    {
        const QSignalBlocker quiet(FilterEdit);
        FilterEdit->clear();
    }
    // Replaces the grey that the views wear until the first archive with the application's normal
    // background.
    const QColor windowColour = QApplication::palette().color(QPalette::Base);
    QPalette treePalette = TreeView1->palette();
    treePalette.setColor(QPalette::Base, windowColour);
    TreeView1->setPalette(treePalette);
    ListView1->setBackground(windowColour);
    // The name is held as the file system's bytes and is decoded before display; the title shows
    // only the file's name, without its folders.
    setWindowTitle(
        QFileInfo(QFile::decodeName(QByteArray::fromStdString(name))).fileName() + QStringLiteral(" - Crateview"));
    showArchiveState();
    // The find and compare windows may never have been opened or may be gone already. Their
    // QPointers are null then, hence the tests. Results still on show would point into another
    // archive.
    if (m_findForm)
        m_findForm->clearResults();
    if (m_compareForm)
        m_compareForm->clearResults();
}

void TForm1::archiveClosed()
{
    // No archive stays open, so nothing may look as if one did.
    m_folderTree->clear();
    ListView1->model()->clear();
    m_listFolder.clear();
    for (QLabel *panel : StatusPanels)
        panel->clear();
    setWindowTitle(QStringLiteral("Crateview"));
    showArchiveState();
    if (m_findForm)
        m_findForm->clearResults();
    if (m_compareForm)
        m_compareForm->clearResults();
}

// Works out the state label, its tooltip and whether the list takes drops, then refreshes the
// actions. It also runs with no archive open: both texts are empty then, which clears the label.
void TForm1::showArchiveState()
{
    QString state;
    QString why;
    // The pointer is used only behind a usable() test, and that order has to stay, since this also
    // runs after the archive was closed.
    const TDatFile *archive = m_session->archive();
    if (m_session->usable() && archive->Layout() == ArchiveLayout::Fallout1)
        state = QStringLiteral("Fallout 1 archive (read-only)");
    else if (m_session->usable() && !m_session->writable())
        state = QStringLiteral("read-only");
    // The game reads the file on disk, which lacks what this window shows.
    if (m_session->usable() && !archive->RecoveryNotice().empty()) {
        // The recovery notice takes the lead and a state found above follows in brackets, as in
        // "... recovery file (read-only)"; with no such state the brackets are left out.
        state = QStringLiteral("Not repaired: the directory is only in the recovery file")
            + (state.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(state));
        why = QString::fromStdString(archive->RecoveryNotice());
    }
    ArchiveState->setText(state);
    ArchiveState->setToolTip(why);
    ListView1->setDropsAllowed(m_session->writable());
    updateActions();
}

bool TForm1::mayWrite() const
{
    return m_session->writable() && !m_session->running();
}

bool TForm1::mayRead() const
{
    return m_session->isOpen() && !m_session->running();
}

// Rebuilt each time the File menu opens, so it follows the session's list. The first nine entries
// get their digit as access key, "&1" to "&9"; the tenth is written "1&0", which makes 0 its key.
void TForm1::fillRecentMenu()
{
    Recent1->clear();
    const QStringList paths = m_session->recent().paths();
    int number = 0;
    for (const QString &path : paths) {
        ++number;
        const QString caption
            = number < 10 ? QStringLiteral("&%1 %2").arg(number).arg(path) : QStringLiteral("1&0 %1").arg(path);
        QAction *item = Recent1->addAction(caption);
        item->setObjectName(QStringLiteral("Recent%1").arg(number));
        // The path is captured by value because the list it comes from is gone by the time an item
        // is chosen.
        connect(item, &QAction::triggered, this, [this, path] { OpenArchiveFile(diskPath(path)); });
    }
    Recent1->setEnabled(!paths.isEmpty());
}

void TForm1::Reload1Click()
{
    if (!mayRead())
        return;
    // The name is copied first, because the archive it is read from is the one being replaced. The
    // current folder is likewise read before the call, so the reloaded tree can return to it or to
    // its nearest parent.
    const std::string name = m_session->archive()->FileName();
    replaceArchive(name, 1, CurrentFolderPath());
}

void TForm1::ToolButton1Click()
{
    OpenArchive(0);
}

void TForm1::ToolButton3Click()
{
    OpenArchive(1);
}

void TForm1::Exit1Click()
{
    // Goes through closeEvent, so a running command or a refusal to let edited copies go keeps the
    // window open here too.
    close();
}

// Checking an action from code does not emit triggered, the signal the handlers are connected to,
// so marking the button and both menu items does not start the handlers again.
void TForm1::setViewMode(TListView::ViewStyle style, QAction *button, QAction *mainItem, QAction *popupItem)
{
    // Each group is exclusive: checking one item releases the others.
    button->setChecked(true);
    mainItem->setChecked(true);
    popupItem->setChecked(true);
    ListView1->setViewStyle(style);
}

void TForm1::ToolButton10Click()
{
    setViewMode(TListView::vsIcon, ToolButton10, Toolbar2, Toolbar3);
}

void TForm1::ToolButton11Click()
{
    setViewMode(TListView::vsSmallIcon, ToolButton11, Smallicons1, Smallicons2);
}

void TForm1::ToolButton12Click()
{
    setViewMode(TListView::vsList, ToolButton12, Listview2, Listview3);
}

void TForm1::ToolButton13Click()
{
    setViewMode(TListView::vsReport, ToolButton13, Detailview1, Detailview2);
}

// Shared by the sort menu, the list's own sort requests and restoreLayout, so model, header
// indicator and menu marks change together.
void TForm1::setSortOrder(int column, Qt::SortOrder order)
{
    ListView1->model()->sortBy(column, order);
    ListView1->showSortIndicator(column, order);
    // "Arrange Icons" shows the key when it is one of its three.
    byName1->setChecked(column == FileListModel::NameColumn);
    byType1->setChecked(column == FileListModel::TypeColumn);
    bySize1->setChecked(column == FileListModel::RealSizeColumn);
}

void TForm1::applyFilter(const QString &text)
{
    ListView1->model()->setFilterText(text);
    showCounts();
}

// Without a filter the panel gives folders and files separately. With one it compares the items
// shown with both totals added: 5 shown out of 3 folders and 40 files reads "5 of 43 shown".
void TForm1::showCounts()
{
    const FileListModel &items = *ListView1->model();
    if (items.filterText().isEmpty()) {
        setPanel(1, QStringLiteral("%1 folder(s) and %2 file(s)").arg(items.folderTotal()).arg(items.fileTotal()));
        return;
    }
    const QLocale locale;
    setPanel(1,
        QStringLiteral("%1 of %2 shown")
            .arg(locale.toString(items.count()), locale.toString(items.folderTotal() + items.fileTotal())));
}

void TForm1::Selectall1Click()
{
    ListView1->selectAll();
}

void TForm1::PopupMenu1Popup()
{
    updateActions();
}

void TForm1::PopupMenu2Popup()
{
    updateActions();
}

// Sets the enabled states afresh from the session and the selection and keeps nothing between
// calls, so it can run at any time after the views and the session exist.
void TForm1::updateActions()
{
    const bool anySelected = ListView1->selectionModel()->hasSelection();
    for (QAction *item : {Open2, Extractto1, Ext_to1})
        item->setEnabled(anySelected);
    Selectall1->setEnabled(ListView1->itemCount() > 0);
    // isOpen is tested first because the file count is read through the archive pointer.
    const bool hasFiles = m_session->isOpen() && m_session->archive()->FileCount() != 0;
    for (QAction *item : {Extra1, ExtrAll1})
        item->setEnabled(hasFiles);
    // Commands that write need an archive that may be written.
    const bool writable = m_session->writable();
    // Disabling New2's menu action greys out the whole submenu.
    for (QAction *item : {Selectedfiles1, Selectedfiles2, Fromfolder1, Fromfolder2, FromotherDATfile1,
             FromotherDATfile2, New2->menuAction(), Compact1})
        item->setEnabled(writable);
    ToolButton8->setEnabled(writable && anySelected);
    const std::vector<int> rows = ListView1->selectedRows();
    Rename1->setEnabled(writable && rows.size() == 1);
    // The size test must come first: front() on an empty list of rows is undefined. Editing needs
    // exactly one file, while renaming above also accepts a single folder.
    const bool oneFile = rows.size() == 1 && !ListView1->model()->item(rows.front()).folder;
    for (QAction *item : {EditEntry1, EditWith1})
        item->setEnabled(writable && oneFile);
    NewFolder1->setEnabled(writable);
    const bool archiveOpen = m_session->isOpen();
    for (QAction *item : {Reload1, Close1, Find1, Compare1, byName1, byType1, bySize1})
        item->setEnabled(archiveOpen);
}

void TForm1::showPopupMenu1(const QPoint &globalPos)
{
    PopupMenu1->exec(globalPos);
}

void TForm1::showPopupMenu2(const QPoint &pos)
{
    // A right click selects the node under the mouse first, so the menu acts on it.
    const QModelIndex clicked = TreeView1->indexAt(pos);
    // A click on the empty area below the nodes gives an invalid index; the selection then stays,
    // and the menu applies to the node already selected.
    if (clicked.isValid())
        selectNode(clicked);
    // The position is relative to the viewport, not to the tree widget, so the viewport has to
    // convert it. The list's signal already delivers a global position, which showPopupMenu1 uses
    // directly.
    PopupMenu2->exec(TreeView1->viewport()->mapToGlobal(pos));
}
