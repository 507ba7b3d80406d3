// Opening and creating archives, the four views, selecting all, the menus'
// availability and leaving the program.

#include "forms/displaytext.h"
#include "forms/mainform.h"
#include "forms/progresshost.h"
#include "platform/desktop/userdialogs.h"

#include <QApplication>
#include <QMenu>
#include <QTreeView>

namespace {

const QString ArchiveFilter = QStringLiteral("Fallout2 Data File (*.dat)");

} // namespace

void TForm1::OpenArchive(int openExisting)
{
    std::string name;
    if (openExisting == 0) {
        const QString chosen = m_dialogs.saveFileName(this, ArchiveFilter);
        if (chosen.isEmpty())
            return;
        Archive.reset();
        name = diskPath(chosen);
        // Any ".dat" in the name counts, wherever it stands and only in this case.
        if (name.find(".dat") == std::string::npos)
            name += ".dat";
    } else {
        const QString chosen = m_dialogs.openFileName(this, ArchiveFilter);
        if (chosen.isEmpty())
            return;
        Archive.reset();
        name = diskPath(chosen);
    }
    Archive = std::make_unique<TDatFile>(name, openExisting, *Host);
    if (Archive->ErrorPending()) {
        Archive->ShowError();
        Archive.reset();
        return;
    }
    const QColor windowColour = QApplication::palette().color(QPalette::Base);
    QPalette treePalette = TreeView1->palette();
    treePalette.setColor(QPalette::Base, windowColour);
    TreeView1->setPalette(treePalette);
    ListView1->setBackground(windowColour);
    BuildFolderTree();
    if (openExisting == 0)
        CreateDefaultFolders();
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
    close();
}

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

void TForm1::Selectall1Click()
{
    ListView1->selectAll();
}

void TForm1::PopupMenu1Popup()
{
    const bool anySelected = ListView1->selectionModel()->hasSelection();
    for (QAction *item : {Open2, Extractto1, Ext_to1})
        item->setEnabled(anySelected);
    Selectall1->setEnabled(ListView1->itemCount() > 0);
    const bool hasFiles = Archive && Archive->FileCount() != 0;
    for (QAction *item : {Extra1, ExtrAll1})
        item->setEnabled(hasFiles);
    const bool archiveOpen = Archive != nullptr;
    for (QAction *item : {Selectedfiles1, Selectedfiles2, Fromfolder1, Fromfolder2, New2->menuAction()})
        item->setEnabled(archiveOpen);
}

void TForm1::PopupMenu2Popup()
{
    NewFolder1->setEnabled(Archive != nullptr);
}

void TForm1::showPopupMenu1(const QPoint &globalPos)
{
    PopupMenu1->exec(globalPos);
}

void TForm1::showPopupMenu2(const QPoint &pos)
{
    // A right click selects the node under the mouse first, so the menu acts on it.
    const QModelIndex clicked = TreeView1->indexAt(pos);
    if (clicked.isValid())
        selectNode(clicked);
    PopupMenu2->exec(TreeView1->viewport()->mapToGlobal(pos));
}
