#pragma once
// The items of the file list: the shown folder's sub-folders in the order
// they are first met, then its files in directory order, with the columns of
// the detail view. The user may sort them by a column, folders staying in
// front, and narrow them to the names that contain a text; both only change
// which items the rows show and in what order, never the items.

#include <QAbstractTableModel>
#include <QString>
#include <cstdint>
#include <functional>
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
    // A file's real size; for a folder, the real sizes of every file below it.
    std::uint64_t totalSize = 0;
    // In a game's merged view: the source that serves the file, and what it shadows.
    QString source;
    QString sourceTip;
};

class TDatFile;

class FileListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { NameColumn, TypeColumn, RealSizeColumn, PackedSizeColumn, OffsetColumn, RatioColumn, ColumnCount };
    // Shown after the others only by a list of a game's merged view.
    static constexpr int SourceColumn = ColumnCount;
    // No column: the items in the order they were added.
    static constexpr int DirectoryOrder = -1;

    explicit FileListModel(QObject *parent = nullptr);

    // Fills the list with what the archive holds directly in `folder`
    // (`expected` records lie below it); `step` is called fifteen times at
    // most along the way, for a progress bar.
    void fill(
        const TDatFile &archive, const std::string &folder, std::uint32_t expected, const std::function<void()> &step);
    // A refill: beginFill drops every item and reserves room for `expected`;
    // the items added until endFill reach the views in one reset. The text
    // filter is dropped, the sort order kept.
    void beginFill(std::size_t expected);
    // Returns the folder's number, for addBelowFolder.
    std::size_t addFolder(std::string name);
    void addFile(std::string name, bool packed, std::uint32_t realSize, std::uint32_t packedSize, std::uint32_t offset);
    // A file of a game's merged view, served by `source`; `tip` says more.
    void addServedFile(std::string name, QString source, QString tip);
    // Whether the list has the Source column (a game's merged view).
    void setSourceShown(bool shown);
    // Counts a file of `realSize` bytes somewhere below the folder `folder`.
    void addBelowFolder(std::size_t folder, std::uint32_t realSize);
    void endFill();
    // No items.
    void clear();

    // Rows shown: the items that pass the filter.
    int count() const { return static_cast<int>(m_rows.size()); }
    const FileListItem &item(int row) const;
    // Every item of the folder, shown or not.
    int folderTotal() const { return static_cast<int>(m_folders.size()); }
    int fileTotal() const { return static_cast<int>(m_files.size()); }

    // Sorts by `column` (DirectoryOrder for the order of the fill); folders
    // always come first. Selections and current items follow their items.
    void sortBy(int column, Qt::SortOrder order);
    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }
    // Shows only the items whose caption contains `text`, in either case.
    void setFilterText(const QString &text);
    const QString &filterText() const { return m_filter; }
    // The row that shows the item named `name`; -1 when none does.
    int rowOf(const std::string &name) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // Items can be dragged out of the list.
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    void sort(int column, Qt::SortOrder order) override;

private:
    const FileListItem &itemAt(std::size_t number) const;
    // Item numbers in the order of the sort, folders first.
    std::vector<std::uint32_t> sortedNumbers() const;
    std::vector<std::uint32_t> visibleNumbers(const std::vector<std::uint32_t> &numbers) const;

    // Folders go in front of every file, so the two groups are kept apart.
    // An item's number counts the folders first, then the files.
    std::vector<FileListItem> m_folders;
    std::vector<FileListItem> m_files;
    // The item number each row shows.
    std::vector<std::uint32_t> m_rows;
    int m_sortColumn = DirectoryOrder;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    QString m_filter;
    bool m_sourceShown = false;
};
