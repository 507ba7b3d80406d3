#pragma once
// Files and folders dropped on the folder tree: a drop on a folder imports
// into that folder, a drop beside the nodes into the folder shown.

#include <QList>
#include <QObject>
#include <QUrl>
#include <functional>
#include <string>

class FolderTreeModel;
class QTreeView;

class TreeDrops : public QObject
{
public:
    // `import` gets the dropped files and the archive folder they go into.
    using Import = std::function<void(const QList<QUrl> &files, const std::string &folder)>;

    // Watches `tree`, which owns this object. Drops are taken while `allowed` says so.
    TreeDrops(QTreeView &tree, const FolderTreeModel &folders, std::function<bool()> allowed, Import import);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QTreeView &m_tree;
    const FolderTreeModel &m_folders;
    std::function<bool()> m_allowed;
    Import m_import;
};
