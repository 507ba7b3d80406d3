/*
 * Holds the contents of one archive folder and presents them as a table. Folders and files sit in
 * two vectors and share one numbering, folders first; the visible rows are a separate list of
 * those numbers, so sorting and filtering never move an item. A refill runs from beginFill through
 * the add methods to endFill, all inside one model reset. The rows are then worked out by
 * sortedNumbers, which sorting and filtering also use, and cells are read back through item(). An
 * extra source column can be switched on beside the fixed ones.
 */
#include "forms/models/filelistmodel.h"

#include "archive/datfile.h"
#include "forms/widgets/displaytext.h"
#include "forms/widgets/imagelists.h"

#include <QLocale>
#include <algorithm>
#include <array>
#include <limits>
#include <numeric>
#include <unordered_map>

namespace {

struct ColumnSetup {
    const char *caption;
    Qt::Alignment alignment;
};

// Indexed by column number, so the order must follow the model's column constants. The source
// column has no entry, which is why data and headerData deal with it before they look here.
constexpr std::array<ColumnSetup, FileListModel::ColumnCount> Columns = {{
    {"Name", Qt::AlignLeft | Qt::AlignVCenter},
    {"Type", Qt::AlignHCenter | Qt::AlignVCenter},
    {"Real size", Qt::AlignRight | Qt::AlignVCenter},
    {"Packed size", Qt::AlignRight | Qt::AlignVCenter},
    {"Offset", Qt::AlignRight | Qt::AlignVCenter},
    {"Ratio", Qt::AlignRight | Qt::AlignVCenter},
}};

QString typeText(const FileListItem &item)
{
    return item.folder ? QStringLiteral("<DIR>") : item.packed ? QStringLiteral("Packed") : QStringLiteral("Normal");
}

// The packed size as a share of the real size; an empty file has none.
QString ratioText(const FileListItem &item)
{
    // Also keeps the division below from dividing by zero.
    if (item.folder || item.realSize == 0)
        return {};
    // The factor 100.0 makes this floating-point arithmetic: 300 packed bytes of 1200 real ones
    // give 25, shown as 25%. A packed size above the real one gives more than 100.
    const double percent = 100.0 * item.packedSize / item.realSize;
    return QLocale().toString(percent, 'f', 0) + QLatin1Char('%');
}

// Names that differ only in case are told apart by their raw bytes, so README comes before Readme.
// std::sort does not keep the order of equal items, so this tie-break is what makes the result
// repeatable.
int compareNames(const FileListItem &a, const FileListItem &b)
{
    const int folded = a.caption.compare(b.caption, Qt::CaseInsensitive);
    return folded != 0 ? folded : a.name.compare(b.name);
}

// Compares instead of subtracting, since an unsigned difference would wrap. It serves flags too:
// false sorts before true, which puts Normal ahead of Packed.
template <typename T> int compareValues(T a, T b)
{
    return a < b ? -1 : a > b ? 1 : 0;
}

// Orders two items of the same group by `column`; equal keys fall back to the name.
int compareBy(int column, const FileListItem &a, const FileListItem &b)
{
    int order = 0;
    switch (column) {
    case FileListModel::TypeColumn:
        order = compareValues(a.packed, b.packed);
        break;
    case FileListModel::RealSizeColumn:
        // The total, not the real size, so folders are ordered by the files below them although
        // their size cells are blank. For a file from addFile the two are equal.
        order = compareValues(a.totalSize, b.totalSize);
        break;
    case FileListModel::PackedSizeColumn:
        order = compareValues(a.packedSize, b.packedSize);
        break;
    case FileListModel::OffsetColumn:
        order = compareValues(a.offset, b.offset);
        break;
    case FileListModel::SourceColumn:
        order = a.source.compare(b.source, Qt::CaseInsensitive);
        break;
    // For 50 of 100 against 30 of 40, the products are 50 * 40 = 2000 and 30 * 100 = 3000, so the
    // first sorts lower, as 50% is below 75%. The cast widens the product, which 32 bits could not
    // hold for large sizes.
    case FileListModel::RatioColumn:
        // Cross-multiplied, so no division is made for each comparison.
        order = compareValues(std::uint64_t(a.packedSize) * b.realSize, std::uint64_t(b.packedSize) * a.realSize);
        break;
    // The name column ends up here: the order stays 0 and the names decide.
    default:
        break;
    }
    return order != 0 ? order : compareNames(a, b);
}

} // namespace

FileListModel::FileListModel(QObject *parent) : QAbstractTableModel(parent) { }

// Goes through the directory once, turning each record below the folder into a file row or into
// part of a sub-folder's row. A sub-folder gets its row from the first record found below it.
void FileListModel::fill(
    const TDatFile &archive, const std::string &folder, std::uint32_t expected, const std::function<void()> &step)
{
    beginFill(expected);
    // Each listed name, with its folder's number for a folder, so the sizes of
    // the files below a folder add up to the folder's size.
    constexpr std::size_t NoFolder = std::numeric_limits<std::size_t>::max();
    std::unordered_map<std::string, std::size_t> seenNames;
    seenNames.reserve(expected);
    // Records below one sub-folder mostly follow each other: a record whose
    // child name is the one before it adds nothing, and is known without a lookup.
    std::string previousName;
    std::size_t previousFolder = NoFolder;
    std::uint32_t counter = 0;
    // The added 1 keeps the stride from being 0 for short lists. With 150 expected records it is
    // 11, so step runs at 11, 22 and so on up to 143, 13 times in all; with 10 it is 1 and step
    // runs for each record.
    const std::uint32_t stride = expected / 15 + 1;
    for (const DatRecord &record : archive.Entries()) {
        // An empty folder is a prefix of every name, so the root takes in all records.
        if (!record.EntryName().starts_with(folder))
            continue;
        std::string name(record.ChildName(folder));
        // A backslash in the child name marks a record that lies deeper; it is cut off so that the
        // row shows the bare folder name.
        const bool isFolder = name.find('\\') != std::string::npos;
        if (isFolder)
            name.pop_back();
        if (name != previousName) {
            previousName = name;
            // The key is a copy, so the name can still be moved into the item below.
            const auto [seen, fresh] = seenNames.try_emplace(name, NoFolder);
            if (!fresh) {
                // A further record below a listed sub-folder, or a repeated name.
                previousFolder = isFolder ? seen->second : NoFolder;
            } else if (isFolder) {
                // A number is kept and not a pointer, because m_folders may move its items as it
                // grows.
                previousFolder = seen->second = addFolder(std::move(name));
            } else {
                previousFolder = NoFolder;
                addFile(std::move(name), record.EntryPacked() != 0, record.EntryRealSize(), record.EntryPackedSize(),
                    record.EntryOffset());
            }
        }
        // A folder record can meet a name already listed as a file. It then has no folder number,
        // and its size is added nowhere.
        if (isFolder && previousFolder != NoFolder)
            addBelowFolder(previousFolder, record.EntryRealSize());
        if (++counter % stride == 0)
            step();
    }
    endFill();
}

// Opens a model reset that endFill must close. The filter is dropped as well, so a caller that
// wants to keep it sets it again after the fill, while the sort column and order survive.
void FileListModel::beginFill(std::size_t expected)
{
    beginResetModel();
    m_folders.clear();
    m_files.clear();
    m_rows.clear();
    m_filter.clear();
    m_files.reserve(expected);
}

// The returned number is for addBelowFolder and holds until the next beginFill.
std::size_t FileListModel::addFolder(std::string name)
{
    FileListItem &item = m_folders.emplace_back();
    item.caption = displayText(name);
    item.name = std::move(name);
    item.folder = true;
    return m_folders.size() - 1;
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
    item.totalSize = realSize;
}

// For a file known by its source; no sizes or offset are set. Like the other add methods, it
// belongs between beginFill and endFill, because a row appears only once endFill has built the
// list.
void FileListModel::addServedFile(std::string name, QString source, QString tip)
{
    FileListItem &item = m_files.emplace_back();
    item.caption = displayText(name);
    item.name = std::move(name);
    item.source = std::move(source);
    item.sourceTip = std::move(tip);
}

void FileListModel::addBelowFolder(std::size_t folder, std::uint32_t realSize)
{
    m_folders[folder].totalSize += realSize;
}

void FileListModel::endFill()
{
    m_rows = sortedNumbers();
    endResetModel();
}

void FileListModel::clear()
{
    beginFill(0);
    endFill();
}

// With 3 folders and 5 files, number 4 is the second file, m_files[1]. Adding a folder shifts the
// numbers of all files, so rows are built only after the last item is in.
const FileListItem &FileListModel::itemAt(std::size_t number) const
{
    return number < m_folders.size() ? m_folders[number] : m_files[number - m_folders.size()];
}

// The row is not checked: it must lie between 0 and count() - 1.
const FileListItem &FileListModel::item(int row) const
{
    return itemAt(m_rows[static_cast<std::size_t>(row)]);
}

// Starts from the directory's order, sorts if a column is chosen, then drops what the filter
// hides.
std::vector<std::uint32_t> FileListModel::sortedNumbers() const
{
    std::vector<std::uint32_t> numbers(m_folders.size() + m_files.size());
    std::iota(numbers.begin(), numbers.end(), 0U);
    if (m_sortColumn != DirectoryOrder) {
        const int column = m_sortColumn;
        const bool descending = m_sortOrder == Qt::DescendingOrder;
        auto before = [this, column, descending](std::uint32_t a, std::uint32_t b) {
            const int order = compareBy(column, itemAt(a), itemAt(b));
            // Strict both ways, so equal items are never placed before each other, as std::sort
            // requires. Descending order reverses the name tie-break too.
            return descending ? order > 0 : order < 0;
        };
        const auto firstFile = numbers.begin() + static_cast<std::ptrdiff_t>(m_folders.size());
        // Two separate sorts keep the folders above the files in either direction.
        std::sort(numbers.begin(), firstFile, before);
        std::sort(firstFile, numbers.end(), before);
    }
    return visibleNumbers(numbers);
}

// Looks for the filter text anywhere in the caption, ignoring case, for folders as well as files.
// The order given is kept.
std::vector<std::uint32_t> FileListModel::visibleNumbers(const std::vector<std::uint32_t> &numbers) const
{
    if (m_filter.isEmpty())
        return numbers;
    std::vector<std::uint32_t> shown;
    for (const std::uint32_t number : numbers)
        if (itemAt(number).caption.contains(m_filter, Qt::CaseInsensitive))
            shown.push_back(number);
    return shown;
}

void FileListModel::sortBy(int column, Qt::SortOrder order)
{
    // A column out of range, such as -1, brings back the directory's order.
    m_sortColumn = column >= 0 && column < columnCount() ? column : DirectoryOrder;
    m_sortOrder = order;
    // Has to come before the rows change, so that views can store their selection as persistent
    // indexes, which are translated below.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const std::vector<std::uint32_t> oldRows = std::move(m_rows);
    m_rows = sortedNumbers();
    // Where each item went, so selections and the current item follow it.
    std::vector<int> newRowOf(m_folders.size() + m_files.size(), -1);
    for (std::size_t row = 0; row < m_rows.size(); ++row)
        newRowOf[m_rows[row]] = static_cast<int>(row);
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex &index : before) {
        // If item 4 was in row 0 and is now in row 2, oldRows[0] is 4 and newRowOf[4] is 2.
        const int row = newRowOf[oldRows[static_cast<std::size_t>(index.row())]];
        after << (row < 0 ? QModelIndex() : createIndex(row, index.column()));
    }
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void FileListModel::sort(int column, Qt::SortOrder order)
{
    sortBy(column, order);
}

// The number of rows can change, so this is a reset, which clears the views' selection. Unchanged
// text returns early and leaves the selection alone.
void FileListModel::setFilterText(const QString &text)
{
    if (text == m_filter)
        return;
    beginResetModel();
    m_filter = text;
    m_rows = sortedNumbers();
    endResetModel();
}

// Compares the raw name, not the caption. An item hidden by the filter gives -1, just like an
// unknown one.
int FileListModel::rowOf(const std::string &name) const
{
    for (std::size_t row = 0; row < m_rows.size(); ++row)
        if (itemAt(m_rows[row]).name == name)
            return static_cast<int>(row);
    return -1;
}

// A table's cells have no children, so a valid parent has no rows.
int FileListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

int FileListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_sourceShown ? ColumnCount + 1 : ColumnCount;
}

void FileListModel::setSourceShown(bool shown)
{
    if (shown == m_sourceShown)
        return;
    beginResetModel();
    m_sourceShown = shown;
    endResetModel();
}

QVariant FileListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= count())
        return {};
    const FileListItem &entry = item(index.row());
    const int column = index.column();
    // Has to come first, since the code below indexes Columns with the column number.
    if (column == SourceColumn) {
        if (role == Qt::DisplayRole)
            return entry.source;
        return role == Qt::ToolTipRole ? entry.sourceTip : QVariant();
    }
    if (role == Qt::ToolTipRole && column == NameColumn && !entry.sourceTip.isEmpty())
        return entry.sourceTip;
    // The name keeps each view's own alignment (centred under a large icon).
    if (role == Qt::TextAlignmentRole && column != NameColumn)
        return QVariant::fromValue(Columns[static_cast<std::size_t>(column)].alignment);
    if (role == Qt::DecorationRole && column == NameColumn)
        return imagelists::listItem(entry.folder ? imagelists::ClosedFolder : imagelists::File);
    if (role != Qt::DisplayRole)
        return {};
    const QLocale locale;
    switch (column) {
    case NameColumn:
        return entry.caption;
    case TypeColumn:
        return typeText(entry);
    case RealSizeColumn:
        return entry.folder ? QString() : locale.toString(entry.realSize);
    case PackedSizeColumn:
        return entry.folder ? QString() : locale.toString(entry.packedSize);
    case OffsetColumn:
        return entry.folder ? QString() : locale.toString(entry.offset);
    case RatioColumn:
        return ratioText(entry);
    default:
        return {};
    }
}

Qt::ItemFlags FileListModel::flags(const QModelIndex &index) const
{
    const Qt::ItemFlags base = QAbstractTableModel::flags(index);
    return index.isValid() ? base | Qt::ItemIsDragEnabled : base;
}

// The section is checked against the current column count, so the source heading exists only while
// that column is shown.
QVariant FileListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return {};
    if (section == SourceColumn)
        return role == Qt::DisplayRole ? QStringLiteral("Source") : QVariant();
    if (role == Qt::DisplayRole)
        return QString::fromLatin1(Columns[static_cast<std::size_t>(section)].caption);
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Columns[static_cast<std::size_t>(section)].alignment);
    return {};
}
