/*
 * Keeps the rows in two vectors, folders and files, and presents them to Qt's views as one flat
 * table. A refill must run beginFill, then the additions, then endFill; folders and files may be
 * added in any mix, since the row number is worked out from the folder count on each access. Cell
 * text is made from the stored values when a view asks for it, except the caption, which is
 * converted once while filling.
 */
#include "forms/filelistmodel.h"

#include "forms/displaytext.h"
#include "forms/imagelists.h"

#include <array>

namespace {

struct ColumnSetup {
    const char *caption;
    Qt::Alignment alignment;
};

// Indexed by the Column enum, so the entries must stay in the enum's order.
constexpr std::array<ColumnSetup, FileListModel::ColumnCount> Columns = {{
    {"Name", Qt::AlignLeft | Qt::AlignVCenter},
    {"Type", Qt::AlignHCenter | Qt::AlignVCenter},
    {"Real size", Qt::AlignRight | Qt::AlignVCenter},
    {"Packed size", Qt::AlignRight | Qt::AlignVCenter},
    {"Offset", Qt::AlignRight | Qt::AlignVCenter},
}};

} // namespace

FileListModel::FileListModel(QObject *parent) : QAbstractTableModel(parent) { }

void FileListModel::beginFill(std::size_t expected)
{
    // Each beginResetModel needs its endResetModel, so endFill has to follow even when nothing is
    // added. The reserve covers files only; the folder vector grows as needed.
    beginResetModel();
    m_folders.clear();
    m_files.clear();
    m_files.reserve(expected);
}

void FileListModel::addFolder(std::string name)
{
    FileListItem &item = m_folders.emplace_back();
    // The caption is made before the name is moved from; after the move its content is
    // unspecified.
    item.caption = displayText(name);
    item.name = std::move(name);
    item.folder = true;
}

void FileListModel::addFile(
    std::string name, bool packed, std::uint32_t realSize, std::uint32_t packedSize, std::uint32_t offset)
{
    FileListItem &item = m_files.emplace_back();
    item.caption = displayText(name);
    item.name = std::move(name);
    item.packed = packed;
    item.realSize = realSize;
    item.packedSize = packedSize;
    item.offset = offset;
}

void FileListModel::endFill()
{
    endResetModel();
}

// With 3 folders, row 2 is the last folder and row 5 is m_files[2]. The row is not checked here:
// callers must pass 0 to count() - 1.
const FileListItem &FileListModel::item(int row) const
{
    const auto folders = static_cast<int>(m_folders.size());
    return row < folders ? m_folders[static_cast<std::size_t>(row)] : m_files[static_cast<std::size_t>(row - folders)];
}

int FileListModel::rowCount(const QModelIndex &parent) const
{
    // A table has no children, so a valid parent gets 0; otherwise a view could take a cell for a
    // branch.
    return parent.isValid() ? 0 : count();
}

int FileListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant FileListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= count())
        return {};
    const FileListItem &entry = item(index.row());
    const int column = index.column();
    // The name keeps each view's own alignment (centred under a large icon).
    if (role == Qt::TextAlignmentRole && column != NameColumn)
        return QVariant::fromValue(Columns[static_cast<std::size_t>(column)].alignment);
    if (role == Qt::DecorationRole && column == NameColumn)
        return imagelists::listItem(entry.folder ? imagelists::ClosedFolder : imagelists::File);
    if (role != Qt::DisplayRole)
        return {};
    switch (column) {
    case NameColumn:
        return entry.caption;
    case TypeColumn:
        return entry.folder ? QStringLiteral("<DIR>")
            : entry.packed  ? QStringLiteral("Packed")
                            : QStringLiteral("Normal");
    case RealSizeColumn:
        // Folders show blanks here and in the next two columns, because their numbers are just the
        // zero defaults.
        return entry.folder ? QString() : QString::number(entry.realSize);
    case PackedSizeColumn:
        return entry.folder ? QString() : QString::number(entry.packedSize);
    case OffsetColumn:
        return entry.folder ? QString() : QString::number(entry.offset);
    default:
        return {};
    }
}

QVariant FileListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return {};
    if (role == Qt::DisplayRole)
        return QString::fromLatin1(Columns[static_cast<std::size_t>(section)].caption);
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Columns[static_cast<std::size_t>(section)].alignment);
    return {};
}
