#pragma once
// The items of the file list: the shown folder's sub-folders in the order
// they are first met, then its files in directory order, with the five
// columns of the detail view.

#include <QAbstractTableModel>
#include <QString>
#include <cstdint>
#include <string>
#include <vector>

struct FileListItem {
    std::string name; // the caption's bytes
    QString caption;
    bool folder = false;
    bool packed = false;
    std::uint32_t realSize = 0;
    std::uint32_t packedSize = 0;
    std::uint32_t offset = 0;
};

class FileListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { NameColumn, TypeColumn, RealSizeColumn, PackedSizeColumn, OffsetColumn, ColumnCount };

    explicit FileListModel(QObject *parent = nullptr);

    // A refill: beginFill drops every item and reserves room for `expected`;
    // the items added until endFill reach the views in one reset.
    void beginFill(std::size_t expected);
    void addFolder(std::string name);
    void addFile(std::string name, bool packed, std::uint32_t realSize, std::uint32_t packedSize, std::uint32_t offset);
    void endFill();

    int count() const { return static_cast<int>(m_folders.size() + m_files.size()); }
    int folderCount() const { return static_cast<int>(m_folders.size()); }
    const FileListItem &item(int row) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    // Folders go in front of every file, so the two groups are kept apart.
    std::vector<FileListItem> m_folders;
    std::vector<FileListItem> m_files;
};
