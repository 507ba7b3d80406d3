/*
 * Shows one model through two stacked views, an icon view that covers three of the styles and a
 * table for the details, with a single selection model between them. A style change picks the view
 * on top and, for the icon styles, sets its mode, cell size and scroll bar. Each model reset
 * measures the captions again, and the widest one determines the cell width. Double-clicks and
 * menu requests from either view leave as the widget's own signals, so users of the list need not
 * know which view is showing.
 */
#include "forms/filelistview.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QListView>
#include <QMouseEvent>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <functional>

namespace {

// Reports every double-click after the view has handled it, on an item or not.
template <typename View> class DoubleClickView : public View
{
public:
    explicit DoubleClickView(std::function<void()> onDoubleClick) : m_onDoubleClick(std::move(onDoubleClick)) { }

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override
    {
        View::mouseDoubleClickEvent(event);
        // Other buttons still get the view's normal handling but are not reported.
        if (event->button() == Qt::LeftButton)
            m_onDoubleClick();
    }

private:
    std::function<void()> m_onDoubleClick;
};

// Pixel widths in the order of the Column enum, before scaling for the font.
constexpr int DetailColumnWidths[FileListModel::ColumnCount] = {200, 50, 100, 100, 100};

} // namespace

TListView::TListView(QWidget *parent)
    : QWidget(parent),
      m_model(new FileListModel(this)),
      m_selection(new QItemSelectionModel(m_model, this)),
      m_stack(new QStackedWidget(this)),
      m_iconView(new DoubleClickView<QListView>([this] { emit dblClick(); })),
      m_detailView(new DoubleClickView<QTableView>([this] { emit dblClick(); }))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_stack);
    m_stack->addWidget(m_iconView);
    m_stack->addWidget(m_detailView);
    setUpIconView();
    setUpDetailView();
    setFocusProxy(m_iconView);
    // Connected after both views have taken the model, so they have handled a reset before this
    // slot lays out the icon view again.
    connect(m_model, &QAbstractItemModel::modelReset, this, &TListView::measureCaptions);
    setViewStyle(vsIcon);
}

void TListView::setUpIconView()
{
    m_iconView->setModel(m_model);
    // Must follow setModel, which installs a fresh selection model of the view's own and would
    // undo the sharing.
    m_iconView->setSelectionModel(m_selection);
    m_iconView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Selecting an icon selects all columns of its row, so the same item appears as a full row in
    // the table.
    m_iconView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_iconView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_iconView->setResizeMode(QListView::Adjust);
    m_iconView->setUniformItemSizes(true);
    m_iconView->setSelectionRectVisible(true);
    m_iconView->setContextMenuPolicy(Qt::CustomContextMenu);
    // Scroll areas report this position relative to their viewport, not to the widget itself, so
    // the viewport has to do the mapping.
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
    header->setSectionsClickable(false);
    header->setHighlightSections(false);
    header->setStretchLastSection(false);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The widths suit an 8-point font 13 pixels high; a larger font widens
    // them alike, so "Normal" and "Packed" still fit their column.
    const double scale = std::max(1.0, fontMetrics().height() / 13.0);
    // A font 26 pixels high gives a scale of 2, so Name becomes 400 wide and Type 100. Smaller
    // fonts keep a scale of 1.
    for (int column = 0; column < FileListModel::ColumnCount; ++column)
        m_detailView->setColumnWidth(column, static_cast<int>(DetailColumnWidths[column] * scale));
    m_detailView->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_detailView, &QWidget::customContextMenuRequested, this,
        [this](const QPoint &pos) { emit contextMenuRequested(m_detailView->viewport()->mapToGlobal(pos)); });
}

QAbstractItemView *TListView::currentView() const
{
    return m_style == vsReport ? static_cast<QAbstractItemView *>(m_detailView) : m_iconView;
}

void TListView::setViewStyle(ViewStyle style)
{
    // Asked before m_style changes, because currentView() depends on it; afterwards it would name
    // the new view and the focus would be lost on a switch.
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
    // Room for a 32-pixel icon, a gap of 8 and two lines of text. With a widest caption of 200,
    // the large cell is held to 160 and the name wraps, while the small cell becomes 200 + 16 + 14
    // = 230 wide.
    const QSize largeGrid(std::clamp(m_widestCaption + 14, 80, 160), 32 + 8 + 2 * metrics.lineSpacing());
    m_iconView->setUpdatesEnabled(false);
    switch (m_style) {
    case vsIcon:
        m_iconView->setViewMode(QListView::IconMode);
        m_iconView->setMovement(QListView::Static);
        m_iconView->setIconSize(QSize(32, 32));
        m_iconView->setGridSize(largeGrid);
        m_iconView->setWordWrap(true);
        break;
    case vsSmallIcon:
    case vsList:
        m_iconView->setViewMode(QListView::ListMode);
        // Small icons fill a row and then wrap downwards; the list fills a column and then wraps
        // sideways, which is why only vsList needs the overflow calculation in
        // updateListScrollBar.
        m_iconView->setFlow(m_style == vsSmallIcon ? QListView::LeftToRight : QListView::TopToBottom);
        m_iconView->setWrapping(true);
        m_iconView->setIconSize(QSize(16, 16));
        m_iconView->setGridSize(smallGrid);
        m_iconView->setWordWrap(false);
        break;
    case vsReport:
        break;
    }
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
        // Division rounded up. In a view 500 by 364 with a 1-pixel frame and cells of 230 by 18,
        // 362 / 18 gives 20 rows. 45 items then need 64 / 20 = 3 columns, 690 pixels against 498,
        // so the bar is on; 40 items need 2 columns, 460 pixels, so it is off. An empty list gives
        // 0 columns and no bar.
        const int columns = (m_model->count() + rows - 1) / rows;
        policy = columns * grid.width() > m_iconView->width() - frame ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
    }
    m_iconView->setHorizontalScrollBarPolicy(policy);
}

void TListView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A new height changes the number of rows per column, and so whether the columns overflow.
    updateListScrollBar();
}

void TListView::measureCaptions()
{
    // Shaping 20,000 names costs more than filling the list: add up each
    // character's advance instead (kerning ignored; the cells get slack).
    const QFontMetrics metrics(m_iconView->font());
    // Filled once per call, this table turns the cost of a Latin-1 character into a lookup; only
    // characters beyond it are measured singly.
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
    // Stored in the details style too, so that a later switch to an icon style finds the right
    // cell width without measuring.
    m_widestCaption = widest;
    if (m_style != vsReport)
        applyIconViewStyle();
}

std::vector<int> TListView::selectedRows() const
{
    // Selection ranges come in no fixed order. Marking rows first and collecting them afterwards
    // gives each row once and in ascending order: ranges 7-8 and 2-3 yield 2, 3, 7, 8. Only ranges
    // that include column 0 count, so a row split into several ranges by column needs its first
    // cell selected.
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
    // Without this, the last row would be -1 and its index invalid.
    if (m_model->count() == 0)
        return;
    // One range over the whole table is far cheaper than a selection call per row.
    const QItemSelection all(
        m_model->index(0, 0), m_model->index(m_model->count() - 1, FileListModel::ColumnCount - 1));
    m_selection->select(all, QItemSelectionModel::Select);
}

void TListView::setBackground(const QColor &colour)
{
    // Both views are coloured, so the background stays the same when the style changes. Only the
    // Base role is replaced; the rest of each palette is kept.
    for (QWidget *view : {static_cast<QWidget *>(m_iconView), static_cast<QWidget *>(m_detailView)}) {
        QPalette palette = view->palette();
        palette.setColor(QPalette::Base, colour);
        view->setPalette(palette);
    }
}
