/*
 * Takes over drag and drop on a tree view by filtering its viewport's events before the view
 * handles them. Enter, move and drop pass the same check, so the pointer shows beforehand whether
 * a drop would be taken; only the drop itself calls the import.
 */
#include "forms/widgets/treedrops.h"

#include "forms/models/foldertreemodel.h"
#include "forms/widgets/filelistview.h"

#include <QDropEvent>
#include <QTreeView>

TreeDrops::TreeDrops(QTreeView &tree, const FolderTreeModel &folders, std::function<bool()> allowed, Import import)
    : QObject(&tree), m_tree(tree), m_folders(folders), m_allowed(std::move(allowed)), m_import(std::move(import))
{
    tree.viewport()->installEventFilter(this);
}

bool TreeDrops::eventFilter(QObject *, QEvent *event)
{
    if (event->type() != QEvent::DragEnter && event->type() != QEvent::DragMove && event->type() != QEvent::Drop)
        return false;
    auto *drop = static_cast<QDropEvent *>(event);
    const QList<QUrl> files = TListView::droppedFiles(drop->mimeData(), drop->source(), m_tree.window());
    if (files.isEmpty() || !m_allowed()) {
        drop->ignore();
        return true;
    }
    drop->setDropAction(Qt::CopyAction);
    drop->accept();
    if (event->type() == QEvent::Drop) {
        // The filter sits on the viewport, so the position is already in the coordinates indexAt()
        // expects.
        const FolderTreeModel::Node *onto = m_folders.nodeOf(m_tree.indexAt(drop->position().toPoint()));
        if (!onto)
            onto = m_folders.nodeOf(m_tree.currentIndex());
        m_import(files, onto ? onto->path : std::string());
    }
    return true;
}
