// The folder tree and the file list built from the archive's directory, the
// status bar that describes them, and moving between folders.

#include "forms/mainform.h"
#include "forms/models/foldertreemodel.h"
#include "forms/session/archivesession.h"
#include "forms/widgets/displaytext.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QStatusBar>
#include <QTreeView>
#include <algorithm>
#include <limits>

void TForm1::setPanel(int panel, const QString &text)
{
    StatusPanels[panel]->setText(text);
}

// No messages are handled until a pass ends, so the bar is drawn at once.
void TForm1::repaintStatusBar()
{
    StatusBar1->repaint();
}

QModelIndex TForm1::selectedNode() const
{
    return TreeView1->selectionModel()->selectedIndexes().value(0);
}

void TForm1::selectNode(const QModelIndex &node)
{
    TreeView1->selectionModel()->setCurrentIndex(node, QItemSelectionModel::ClearAndSelect);
}

void TForm1::BuildFolderTree()
{
    buildFolderTree(std::string());
}

void TForm1::buildFolderTree(const std::string &show)
{
    setPanel(0, QStringLiteral("Open ..."));
    repaintStatusBar();
    m_folderTree->build(*m_session->archive());
    const FolderTreeModel::Node *root = m_folderTree->root();

    TreeView1->expandAll();
    const QModelIndex rootIndex = m_folderTree->indexOf(root);
    TreeView1->scrollTo(rootIndex, QAbstractItemView::PositionAtTop);
    // The folder asked for, or the nearest of its parents that is still there.
    const FolderTreeModel::Node *shown = root;
    for (std::string folder = show; !folder.empty();) {
        if (const FolderTreeModel::Node *node = m_folderTree->find(folder)) {
            shown = node;
            break;
        }
        folder.pop_back();
        folder.erase(folder.rfind('\\') == std::string::npos ? 0 : folder.rfind('\\') + 1);
    }
    selectNode(m_folderTree->indexOf(shown));
    if (shown != root)
        TreeView1->scrollTo(m_folderTree->indexOf(shown));
    setPanel(0, QStringLiteral("Ready"));
}

void TForm1::FillFileList()
{
    if (!m_session->isOpen())
        return;
    const TDatFile &archive = *m_session->archive();
    // The folder chosen in the tree; the list then shows it until another is chosen.
    const FolderTreeModel::Node *chosen = m_folderTree->nodeOf(selectedNode());
    const bool sameFolder = m_listFolder == (chosen ? chosen->path : std::string());
    m_listFolder = chosen ? chosen->path : std::string();
    const std::string &folder = m_listFolder;
    const std::uint32_t matches = archive.CountMatches(folder);
    FileListModel *items = ListView1->model();
    ShowListProgress(matches);
    setPanel(0, QStringLiteral("Read ..."));
    repaintStatusBar();
    items->fill(
        archive, folder, matches, [this] { ListProgress->setValue(ListProgress->value() + m_listProgressStep); });
    // A new folder's list starts unfiltered, at its top; the same folder read
    // again keeps its filter.
    if (sameFolder) {
        items->setFilterText(FilterEdit->text());
    } else {
        const QSignalBlocker quiet(FilterEdit);
        FilterEdit->clear();
        ListView1->scrollToTop();
    }

    setPanel(0, QStringLiteral("Ready"));
    showCounts();
    // The refill left nothing selected.
    ListView1SelectItem();
    setPanel(3, displayText(folder));
    HideListProgress();
}

void TForm1::ShowListProgress(std::uint32_t max)
{
    ListProgress = new QProgressBar(StatusBar1);
    ListProgress->setObjectName(QStringLiteral("ListProgress"));
    // Over the counts panel, which it hides while the list is read.
    ListProgress->setGeometry(StatusPanels[1]->x() + 1, 3, 200, StatusBar1->height() - 4);
    ListProgress->setTextVisible(false);
    constexpr std::uint32_t Largest = std::numeric_limits<int>::max();
    // A range of 0 to 0 would turn the bar into a busy indicator.
    ListProgress->setRange(0, static_cast<int>(std::clamp(max, 1U, Largest)));
    ListProgress->setValue(0);
    m_listProgressStep = static_cast<int>(std::min(max / 15, Largest));
    ListProgress->show();
}

void TForm1::HideListProgress()
{
    delete ListProgress;
    ListProgress = nullptr;
}

std::string TForm1::CurrentFolderPath() const
{
    // Where the user is: the folder the list shows, whatever the tree holds.
    return m_listFolder;
}

void TForm1::TreeView1Change()
{
    StatusBar1->clearMessage();
    if (selectedNode().isValid()) {
        FillFileList();
        return;
    }
    // A click on the tree's empty space leaves the list as it is, and the
    // tree shows the list's folder again.
    const FolderTreeModel::Node *shown = m_folderTree->find(m_listFolder);
    if (!shown)
        shown = m_folderTree->root();
    if (!shown)
        return;
    {
        const QSignalBlocker quiet(TreeView1->selectionModel());
        selectNode(m_folderTree->indexOf(shown));
    }
    TreeView1->viewport()->update();
}

void TForm1::ListView1SelectItem()
{
    // A summary stays until the next action.
    StatusBar1->clearMessage();
    const std::vector<int> selected = ListView1->selectedRows();
    updateActions();
    QString text = QStringLiteral("%1 item(s) selected").arg(selected.size());
    if (!selected.empty()) {
        std::uint64_t bytes = 0;
        for (const int row : selected)
            bytes += ListView1->model()->item(row).totalSize;
        text += QStringLiteral(", ") + sizeText(bytes);
    }
    setPanel(2, text);
}

void TForm1::ShowEntry(const std::string &name)
{
    if (!mayRead())
        return;
    const auto slash = name.rfind('\\');
    const std::string folder = slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
    const FolderTreeModel::Node *node = folder.empty() ? m_folderTree->root() : m_folderTree->find(folder);
    if (!node)
        return;
    const QModelIndex index = m_folderTree->indexOf(node);
    if (index != selectedNode())
        selectNode(index);
    else if (!FilterEdit->text().isEmpty())
        FilterEdit->clear();
    TreeView1->scrollTo(index);
    ListView1->selectRow(ListView1->model()->rowOf(name.substr(folder.size())));
    activateWindow();
    ListView1->setFocus(Qt::OtherFocusReason);
}

void TForm1::ListView1DblClick(QObject *sender)
{
    const std::vector<int> selected = ListView1->selectedRows();
    const FolderTreeModel::Node *listed
        = m_listFolder.empty() ? m_folderTree->root() : m_folderTree->find(m_listFolder);
    const QModelIndex node = listed ? m_folderTree->indexOf(listed) : QModelIndex();
    // The Up button is the only toolbar button that comes here.
    const bool fromUpButton = sender == ToolButton6;
    if (!node.isValid())
        return;
    if (selected.empty() && !fromUpButton)
        return;
    const std::string caption = selected.empty() ? std::string() : ListView1->model()->item(selected.front()).name;
    // A dot makes the item a file, whatever it is.
    if (!fromUpButton && caption.find('.') != std::string::npos) {
        OpenSelectedEntries();
        return;
    }
    std::string path = CurrentFolderPath();
    QModelIndex target;
    if (fromUpButton) {
        if (path.empty())
            return;
        target = node.parent();
    } else {
        path += caption + '\\';
        const FolderTreeModel::Node *folder = m_folderTree->find(path);
        target = folder ? m_folderTree->indexOf(folder) : m_folderTree->indexOf(m_folderTree->root());
    }
    TreeView1->expandRecursively(node);
    selectNode(target);
    TreeView1->scrollTo(target, QAbstractItemView::PositionAtTop);
}
