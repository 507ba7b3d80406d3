#include "forms/widgets/filelistview.h"

#include "forms/widgets/imagelists.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QListView>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <functional>

namespace {

// Reports every double-click after the view has handled it, on an item or
// not, and hands the start of a drag to the list instead of the model.
template <typename View> class ListItemView : public View
{
public:
    ListItemView(std::function<void()> onDoubleClick, std::function<void()> onDrag)
        : m_onDoubleClick(std::move(onDoubleClick)), m_onDrag(std::move(onDrag))
    { }

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override
    {
        View::mouseDoubleClickEvent(event);
        if (event->button() == Qt::LeftButton)
            m_onDoubleClick();
    }

    void startDrag(Qt::DropActions) override { m_onDrag(); }

private:
    std::function<void()> m_onDoubleClick;
    std::function<void()> m_onDrag;
};

// Every item of the icon view is as large as the first one (uniform sizes
// keep a 20,000-item layout cheap). Sized from its own short name, the first
// item would cut off every longer one, so each item gets a whole cell.
class CellDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize cell;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        return cell.isValid() ? cell : QStyledItemDelegate::sizeHint(option, index);
    }
};

// The five classic columns, then the ratio.
constexpr int DetailColumnWidths[FileListModel::ColumnCount] = {200, 50, 100, 100, 100, 50};

} // namespace

TListView::TListView(QWidget *parent)
    : QWidget(parent),
      m_model(new FileListModel(this)),
      m_selection(new QItemSelectionModel(m_model, this)),
      m_stack(new QStackedWidget(this)),
      m_iconView(new ListItemView<QListView>([this] { emit dblClick(); }, [this] { dragOut(); })),
      m_detailView(new ListItemView<QTableView>([this] { emit dblClick(); }, [this] { dragOut(); }))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_stack);
    m_stack->addWidget(m_iconView);
    m_stack->addWidget(m_detailView);
    setUpIconView();
    setUpDetailView();
    setUpDragAndDrop(m_iconView);
    setUpDragAndDrop(m_detailView);
    setFocusProxy(m_iconView);
    connect(m_model, &QAbstractItemModel::modelReset, this, &TListView::measureCaptions);
    setViewStyle(vsIcon);
}

void TListView::setUpIconView()
{
    m_iconView->setModel(m_model);
    m_iconView->setSelectionModel(m_selection);
    m_iconView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_iconView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_iconView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_iconView->setResizeMode(QListView::Adjust);
    m_iconView->setUniformItemSizes(true);
    m_iconView->setItemDelegate(new CellDelegate(m_iconView));
    m_iconView->setSelectionRectVisible(true);
    m_iconView->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_iconView, &QWidget::customContextMenuRequested, this,
        [this](const QPoint &pos) { emit contextMenuRequested(m_iconView->viewport()->mapToGlobal(pos)); });
}

void TListView::setUpDetailView()
{
    m_detailView->setModel(m_model);
    m_detailView->setSelectionModel(m_selection);
    m_detailView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_detailView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_detailView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_detailView->setShowGrid(true);
    m_detailView->setWordWrap(false);
    m_detailView->setTabKeyNavigation(false);
    m_detailView->verticalHeader()->hide();
    m_detailView->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_detailView->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    QHeaderView *header = m_detailView->horizontalHeader();
    // A click sorts by the column; the window decides, so the view does not sort itself.
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(false);
    connect(header, &QHeaderView::sectionClicked, this, &TListView::headerClicked);
    header->setHighlightSections(false);
    header->setStretchLastSection(false);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The widths suit an 8-point font 13 pixels high; a larger font widens
    // them alike, so "Normal" and "Packed" still fit their column.
    const double scale = std::max(1.0, fontMetrics().height() / 13.0);
    for (int column = 0; column < FileListModel::ColumnCount; ++column)
        m_detailView->setColumnWidth(column, static_cast<int>(DetailColumnWidths[column] * scale));
    m_detailView->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_detailView, &QWidget::customContextMenuRequested, this,
        [this](const QPoint &pos) { emit contextMenuRequested(m_detailView->viewport()->mapToGlobal(pos)); });
}

void TListView::setUpDragAndDrop(QAbstractItemView *view)
{
    view->setDragEnabled(true);
    view->setDragDropMode(QAbstractItemView::DragDrop);
    view->setDefaultDropAction(Qt::CopyAction);
    view->setDropIndicatorShown(false);
    view->installEventFilter(this);
    view->viewport()->installEventFilter(this);
}

QList<QUrl> TListView::droppedFiles(const QMimeData *data, const QObject *source, const QWidget *window)
{
    // A drag out of the window brings back copies of its own entries.
    if (const auto *widget = qobject_cast<const QWidget *>(source); widget && widget->window() == window)
        return {};
    QList<QUrl> files;
    if (!data || !data->hasUrls())
        return files;
    for (const QUrl &url : data->urls())
        if (url.isLocalFile() && QFileInfo::exists(url.toLocalFile()))
            files << url;
    return files;
}

bool TListView::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (enter && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && watched == currentView()) {
            emit enterPressed();
            return true;
        }
        // The pop-up menu from the keyboard opens at the current item.
        const bool menuKey
            = key->key() == Qt::Key_Menu || (key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier);
        if (menuKey && watched == currentView()) {
            const QModelIndex current = m_selection->currentIndex();
            const QRect item = current.isValid() ? currentView()->visualRect(current) : QRect();
            const QPoint at
                = item.isValid() && currentView()->viewport()->rect().intersects(item) ? item.center() : QPoint(0, 0);
            emit contextMenuRequested(currentView()->viewport()->mapToGlobal(at));
            return true;
        }
        return false;
    }
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto *drag = static_cast<QDropEvent *>(event);
        if (!m_dropsAllowed || droppedFiles(drag->mimeData(), drag->source(), window()).isEmpty()) {
            drag->ignore();
        } else {
            drag->setDropAction(Qt::CopyAction);
            drag->accept();
        }
        return true;
    }
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        const QList<QUrl> files = droppedFiles(drop->mimeData(), drop->source(), window());
        if (!m_dropsAllowed || files.isEmpty()) {
            drop->ignore();
            return true;
        }
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        emit filesDropped(files);
        return true;
    }
    default:
        return false;
    }
}

std::unique_ptr<QMimeData> TListView::dragData() const
{
    if (!m_dragSource || !m_selection->hasSelection())
        return {};
    return m_dragSource();
}

void TListView::dragOut()
{
    std::unique_ptr<QMimeData> carried = dragData();
    if (!carried)
        return;
    auto *drag = new QDrag(currentView());
    drag->setMimeData(carried.release());
    drag->setPixmap(imagelists::imageList3(imagelists::File).pixmap(32, 32));
    drag->exec(Qt::CopyAction);
}

void TListView::headerClicked(int column)
{
    // The same column again turns the order round; another starts ascending.
    const bool again = m_model->sortColumn() == column && m_model->sortOrder() == Qt::AscendingOrder;
    emit sortRequested(column, again ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void TListView::showSortIndicator(int column, Qt::SortOrder order)
{
    QHeaderView *header = m_detailView->horizontalHeader();
    header->setSortIndicatorShown(column != FileListModel::DirectoryOrder);
    header->setSortIndicator(column, order);
}

QAbstractItemView *TListView::currentView() const
{
    return m_style == vsReport ? static_cast<QAbstractItemView *>(m_detailView) : m_iconView;
}

void TListView::setViewStyle(ViewStyle style)
{
    const bool hadFocus = currentView()->hasFocus();
    m_style = style;
    m_stack->setCurrentWidget(currentView());
    if (style != vsReport)
        applyIconViewStyle();
    setFocusProxy(currentView());
    if (hadFocus)
        currentView()->setFocus();
}

void TListView::applyIconViewStyle()
{
    const QFontMetrics metrics(m_iconView->font());
    const int rowHeight = std::max(18, metrics.height() + 4);
    // Cells as wide as the widest caption, within reason, so names are not cut off.
    const QSize smallGrid(std::clamp(m_widestCaption + 16 + 14, 80, 420), rowHeight);
    const QSize largeGrid(std::clamp(m_widestCaption + 14, 80, 160), 32 + 8 + 2 * metrics.lineSpacing());
    m_iconView->setUpdatesEnabled(false);
    switch (m_style) {
    case vsIcon:
        m_iconView->setViewMode(QListView::IconMode);
        // Set each time: once the list view has set a flow, the mode no longer resets it.
        m_iconView->setFlow(QListView::LeftToRight);
        m_iconView->setWrapping(true);
        m_iconView->setMovement(QListView::Static);
        m_iconView->setIconSize(QSize(32, 32));
        m_iconView->setGridSize(largeGrid);
        m_iconView->setWordWrap(true);
        break;
    case vsSmallIcon:
    case vsList:
        m_iconView->setViewMode(QListView::ListMode);
        m_iconView->setFlow(m_style == vsSmallIcon ? QListView::LeftToRight : QListView::TopToBottom);
        m_iconView->setWrapping(true);
        m_iconView->setIconSize(QSize(16, 16));
        m_iconView->setGridSize(smallGrid);
        m_iconView->setWordWrap(false);
        break;
    case vsReport:
        break;
    }
    // Setting the movement turns dragging and dropping off again.
    m_iconView->setDragEnabled(true);
    m_iconView->viewport()->setAcceptDrops(true);
    // A little less than the cell, for the spacing between items.
    static_cast<CellDelegate *>(m_iconView->itemDelegate())->cell = m_iconView->gridSize() - QSize(4, 2);
    m_iconView->setResizeMode(QListView::Adjust);
    updateListScrollBar();
    // Laid out now, while nothing is drawn: the scroll bars settle before the
    // first paint instead of causing a second one.
    if (m_iconView->isVisible())
        m_iconView->doItemsLayout();
    m_iconView->setUpdatesEnabled(true);
}

void TListView::updateListScrollBar()
{
    // The list view's columns run sideways: whether they overflow is known
    // before the layout, so the scroll bar is set once instead of appearing
    // after a first layout and forcing a second.
    Qt::ScrollBarPolicy policy = Qt::ScrollBarAsNeeded;
    if (m_style == vsList) {
        const QSize grid = m_iconView->gridSize();
        const int frame = 2 * m_iconView->frameWidth();
        const int rows = std::max(1, (m_iconView->height() - frame) / std::max(1, grid.height()));
        const int columns = (m_model->count() + rows - 1) / rows;
        policy = columns * grid.width() > m_iconView->width() - frame ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
    }
    m_iconView->setHorizontalScrollBarPolicy(policy);
}

void TListView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateListScrollBar();
}

void TListView::measureCaptions()
{
    // Shaping 20,000 names costs more than filling the list: add up each
    // character's advance instead (kerning ignored; the cells get slack).
    const QFontMetrics metrics(m_iconView->font());
    std::array<int, 256> latin1{};
    for (std::size_t c = 0; c < latin1.size(); ++c)
        latin1[c] = metrics.horizontalAdvance(QChar(static_cast<char16_t>(c)));
    int widest = 0;
    for (int row = 0; row < m_model->count(); ++row) {
        int width = 0;
        for (const QChar c : m_model->item(row).caption)
            width += c.unicode() < latin1.size() ? latin1[c.unicode()] : metrics.horizontalAdvance(c);
        widest = std::max(widest, width);
    }
    m_widestCaption = widest;
    if (m_style != vsReport)
        applyIconViewStyle();
}

std::vector<int> TListView::selectedRows() const
{
    std::vector<char> marked(static_cast<std::size_t>(m_model->count()), 0);
    for (const QItemSelectionRange &range : m_selection->selection())
        if (range.left() == 0)
            for (int row = range.top(); row <= range.bottom(); ++row)
                marked[static_cast<std::size_t>(row)] = 1;
    std::vector<int> rows;
    for (std::size_t row = 0; row < marked.size(); ++row)
        if (marked[row])
            rows.push_back(static_cast<int>(row));
    return rows;
}

void TListView::selectAll()
{
    if (m_model->count() == 0)
        return;
    const QItemSelection all(
        m_model->index(0, 0), m_model->index(m_model->count() - 1, FileListModel::ColumnCount - 1));
    m_selection->select(all, QItemSelectionModel::Select);
}

void TListView::selectRow(int row)
{
    if (row < 0 || row >= m_model->count())
        return;
    const QModelIndex index = m_model->index(row, 0);
    m_selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    currentView()->scrollTo(index);
}

TListView::Place TListView::place() const
{
    Place place;
    for (const int row : selectedRows())
        place.selected.push_back(m_model->item(row).name);
    const QModelIndex current = m_selection->currentIndex();
    if (current.isValid())
        place.current = m_model->item(current.row()).name;
    place.vertical = currentView()->verticalScrollBar()->value();
    place.horizontal = currentView()->horizontalScrollBar()->value();
    return place;
}

void TListView::restorePlace(const Place &place)
{
    QItemSelection kept;
    for (const std::string &name : place.selected)
        if (const int row = m_model->rowOf(name); row >= 0)
            kept.select(m_model->index(row, 0), m_model->index(row, FileListModel::ColumnCount - 1));
    if (const int row = m_model->rowOf(place.current); row >= 0)
        m_selection->setCurrentIndex(m_model->index(row, 0), QItemSelectionModel::NoUpdate);
    m_selection->select(kept, QItemSelectionModel::ClearAndSelect);
    // The views lay their items out lazily: the range must be there first.
    currentView()->doItemsLayout();
    currentView()->verticalScrollBar()->setValue(place.vertical);
    currentView()->horizontalScrollBar()->setValue(place.horizontal);
}

void TListView::scrollToTop()
{
    for (QAbstractItemView *view :
        {static_cast<QAbstractItemView *>(m_iconView), static_cast<QAbstractItemView *>(m_detailView)})
        view->scrollToTop();
}

void TListView::setBackground(const QColor &colour)
{
    for (QWidget *view : {static_cast<QWidget *>(m_iconView), static_cast<QWidget *>(m_detailView)}) {
        QPalette palette = view->palette();
        palette.setColor(QPalette::Base, colour);
        view->setPalette(palette);
    }
}
