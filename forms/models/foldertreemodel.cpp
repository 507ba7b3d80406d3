/*
 * Turns the backslash-separated names of an archive's records into a tree of heap-allocated nodes
 * and serves it to Qt views. Nodes own nothing of each other: one flat list owns them, while
 * parents, children and the path index hold plain pointers, so a node stays valid until the next
 * rebuild or clear. A rebuild opens a model reset that must be closed again, and nodes are added
 * between the two. Model indexes carry the node pointer itself, which makes the way from index to
 * node and back a constant-time step.
 */
#include "forms/models/foldertreemodel.h"

#include "archive/datfile.h"
#include "forms/widgets/displaytext.h"
#include "forms/widgets/imagelists.h"

FolderTreeModel::FolderTreeModel(QObject *parent) : QAbstractItemModel(parent) { }

FolderTreeModel::~FolderTreeModel() = default;

// Copies both views into the new node, so callers may pass temporaries. The index key is a view of
// the node's own path, which stays put because the node is on the heap and its path is not changed
// afterwards. The root has no parent and is left out of the index, so find("") gives null. The row
// is taken before the push, while the child count still equals the new position.
FolderTreeModel::Node *FolderTreeModel::makeNode(Node *parent, std::string_view name, std::string_view path)
{
    auto node = std::make_unique<Node>();
    node->name = name;
    node->path = path;
    node->caption = displayText(node->name);
    node->parent = parent;
    if (parent) {
        node->row = static_cast<int>(parent->children.size());
        parent->children.push_back(node.get());
        m_byPath.emplace(std::string_view(node->path), node.get());
    }
    m_nodes.push_back(std::move(node));
    return m_nodes.back().get();
}

void FolderTreeModel::build(const TDatFile &archive)
{
    beginBuild(archive.FileName());
    // Records of one folder mostly stand together: a record in the same folder
    // as the one before it finds every part of its path already there.
    std::string previousFolder;
    for (const DatRecord &record : archive.Entries()) {
        const std::string_view name = record.EntryName();
        const auto lastSlash = name.rfind('\\');
        if (lastSlash == std::string_view::npos)
            continue;
        const std::string_view folder(name.data(), lastSlash + 1);
        if (folder == previousFolder)
            continue;
        Node *parent = m_root;
        std::size_t start = 0;
        // Walks the path one backslash at a time, creating the parts that are not there yet. For
        // "maps\a\x.bin" the last slash is at 6: the first turn looks up "maps\" and names the
        // node "maps", the second looks up "maps\a\" and names it "a". The file name after the
        // last slash is never made a node.
        for (std::size_t slash = name.find('\\'); slash != std::string_view::npos && slash <= lastSlash;
             slash = name.find('\\', slash + 1)) {
            const std::string_view key(name.data(), slash + 1);
            Node *node = find(key);
            if (!node)
                node = addDuringBuild(parent, std::string_view(name.data() + start, slash - start), key);
            parent = node;
            start = slash + 1;
        }
        previousFolder.assign(folder);
    }
    endBuild();
}

// Leaves the model inside a reset, so endBuild must follow before the views use it again. The
// index goes before the nodes because its keys point into their strings.
void FolderTreeModel::beginBuild(const std::string &rootCaption)
{
    beginResetModel();
    m_byPath.clear();
    m_nodes.clear();
    m_root = makeNode(nullptr, rootCaption, "");
}

void FolderTreeModel::clear()
{
    beginResetModel();
    m_byPath.clear();
    m_nodes.clear();
    // With a null root the model reports no rows and hands out no indexes.
    m_root = nullptr;
    endResetModel();
}

FolderTreeModel::Node *FolderTreeModel::addDuringBuild(Node *parent, std::string_view name, std::string_view path)
{
    return makeNode(parent, name, path);
}

void FolderTreeModel::endBuild()
{
    endResetModel();
}

// An invalid parent adds nothing and gives an invalid index, so a second root cannot arise. Unlike
// addDuringBuild, this announces the row itself and must run outside a rebuild.
QModelIndex FolderTreeModel::appendFolder(const QModelIndex &parent, const std::string &name)
{
    Node *parentNode = nodeOf(parent);
    if (!parentNode)
        return {};
    const int row = static_cast<int>(parentNode->children.size());
    // Qt has to hear of the row before the child list grows, or the views' row counts go out of
    // step.
    beginInsertRows(parent, row, row);
    Node *node = makeNode(parentNode, name, parentNode->path + name + '\\');
    endInsertRows();
    return indexOf(node);
}

FolderTreeModel::Node *FolderTreeModel::find(std::string_view path) const
{
    const auto found = m_byPath.find(path);
    return found == m_byPath.end() ? nullptr : found->second;
}

FolderTreeModel::Node *FolderTreeModel::nodeOf(const QModelIndex &index) const
{
    return index.isValid() ? static_cast<Node *>(index.internalPointer()) : nullptr;
}

QModelIndex FolderTreeModel::indexOf(const Node *node) const
{
    return node ? createIndex(node->row, 0, const_cast<Node *>(node)) : QModelIndex();
}

// With the root holding A and B, and A holding X, the index of B adds 1 for the root and 2 for the
// subtree of A, giving 3. An invalid index gives -1.
int FolderTreeModel::absoluteIndex(const QModelIndex &index) const
{
    const Node *node = nodeOf(index);
    if (!node)
        return -1;
    // Every node before it in a full expansion: its ancestors, and each earlier sibling's subtree on the way up.
    int before = 0;
    auto countSubtree = [](const Node *top) {
        int count = 0;
        std::vector<const Node *> pending{top};
        while (!pending.empty()) {
            const Node *n = pending.back();
            pending.pop_back();
            ++count;
            pending.insert(pending.end(), n->children.begin(), n->children.end());
        }
        return count;
    };
    for (const Node *n = node; n->parent; n = n->parent) {
        before += 1; // the parent
        for (int i = 0; i < n->row; ++i)
            before += countSubtree(n->parent->children[static_cast<std::size_t>(i)]);
    }
    return before;
}

// Walks the tree in display order with an explicit stack and stops at the wanted position; one
// past the last node gives an invalid index.
QModelIndex FolderTreeModel::atAbsoluteIndex(int absolute) const
{
    if (!m_root || absolute < 0)
        return {};
    int position = 0;
    std::vector<const Node *> pending{m_root};
    while (!pending.empty()) {
        const Node *n = pending.back();
        pending.pop_back();
        if (position++ == absolute)
            return indexOf(n);
        // Children are pushed last to first, so the first is popped next and its whole subtree
        // comes before its siblings.
        pending.insert(pending.end(), n->children.rbegin(), n->children.rend());
    }
    return {};
}

std::vector<std::string> FolderTreeModel::folderPaths() const
{
    std::vector<std::string> paths;
    if (!m_root)
        return paths;
    // Starting from the root's children puts the node at absolute position i at element i - 1.
    std::vector<const Node *> pending(m_root->children.rbegin(), m_root->children.rend());
    while (!pending.empty()) {
        const Node *n = pending.back();
        pending.pop_back();
        paths.push_back(n->path);
        pending.insert(pending.end(), n->children.rbegin(), n->children.rend());
    }
    return paths;
}

QModelIndex FolderTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    if (column != 0 || row < 0)
        return {};
    // The root is itself a row, the single one below the invalid index, so top-level folders have
    // a valid parent.
    if (!parent.isValid())
        return m_root && row == 0 ? indexOf(m_root) : QModelIndex();
    const Node *parentNode = nodeOf(parent);
    if (static_cast<std::size_t>(row) >= parentNode->children.size())
        return {};
    return indexOf(parentNode->children[static_cast<std::size_t>(row)]);
}

QModelIndex FolderTreeModel::parent(const QModelIndex &child) const
{
    const Node *node = nodeOf(child);
    return node ? indexOf(node->parent) : QModelIndex();
}

int FolderTreeModel::rowCount(const QModelIndex &parent) const
{
    // Only column 0 has children, as Qt expects of a tree.
    if (parent.column() > 0)
        return 0;
    if (!parent.isValid())
        return m_root ? 1 : 0;
    return static_cast<int>(nodeOf(parent)->children.size());
}

int FolderTreeModel::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant FolderTreeModel::data(const QModelIndex &index, int role) const
{
    const Node *node = nodeOf(index);
    if (!node)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return node->caption;
    case Qt::DecorationRole:
        return node == m_root ? imagelists::imageList2(imagelists::ArchiveRoot) : imagelists::treeFolder();
    default:
        return {};
    }
}
