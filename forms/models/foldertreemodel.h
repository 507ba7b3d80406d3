#pragma once
// The folder tree of the open archive: the root (the archive itself) and one
// node per folder path. Each node keeps its path, and a hash index finds a
// node by its path; this stands for the window's list of folder paths, whose
// position i - 1 holds the path of the node shown i-th in a full expansion.
// Paths are unique, so a lookup gives exactly what a search of that list from
// its end gives.

#include <QAbstractItemModel>
#include <QString>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class TDatFile;

class FolderTreeModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    struct Node {
        std::string name;
        std::string path; // "" for the root, else ending in a backslash
        QString caption;
        Node *parent = nullptr;
        std::vector<Node *> children;
        int row = 0;
    };

    explicit FolderTreeModel(QObject *parent = nullptr);
    ~FolderTreeModel() override;

    // The tree of the folders the archive's records lie in, the root
    // captioned with the archive's file name.
    void build(const TDatFile &archive);
    // A rebuild: beginBuild drops every node and makes the root; the nodes
    // added until endBuild reach the views in one reset.
    void beginBuild(const std::string &rootCaption);
    Node *root() const { return m_root; }
    Node *addDuringBuild(Node *parent, std::string_view name, std::string_view path);
    void endBuild();

    // No archive: not even a root.
    void clear();

    // A folder added after the build, as the last child of `parent`.
    QModelIndex appendFolder(const QModelIndex &parent, const std::string &name);

    Node *find(std::string_view path) const;
    Node *nodeOf(const QModelIndex &index) const;
    QModelIndex indexOf(const Node *node) const;
    // Position in a full expansion, top to bottom; the root is 0.
    int absoluteIndex(const QModelIndex &index) const;
    QModelIndex atAbsoluteIndex(int absolute) const;
    // The folder paths in display order, the root left out.
    std::vector<std::string> folderPaths() const;

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    Node *makeNode(Node *parent, std::string_view name, std::string_view path);

    std::vector<std::unique_ptr<Node>> m_nodes;
    std::unordered_map<std::string_view, Node *> m_byPath;
    Node *m_root = nullptr;
};
