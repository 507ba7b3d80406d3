#pragma once
// ListView1: one file list in four views. Large icons, small icons and list
// are one icon view in three settings; details is a table with grid lines.
// Both share one model and one selection, so switching the view keeps the
// items and what is selected, and costs no refill. Items can be dragged out
// and files dropped in; what that does is the window's business.

#include "forms/models/filelistmodel.h"

#include <QList>
#include <QMimeData>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QAbstractItemView;
class QItemSelectionModel;
class QListView;
class QStackedWidget;
class QTableView;

class TListView : public QWidget
{
    Q_OBJECT
public:
    enum ViewStyle { vsIcon, vsSmallIcon, vsList, vsReport };

    explicit TListView(QWidget *parent = nullptr);

    FileListModel *model() const { return m_model; }
    QItemSelectionModel *selectionModel() const { return m_selection; }
    QListView *iconView() const { return m_iconView; }
    QTableView *detailView() const { return m_detailView; }
    QAbstractItemView *currentView() const;

    void setViewStyle(ViewStyle style);
    ViewStyle viewStyle() const { return m_style; }
    // Shows which column the list is sorted by in the detail view's header.
    void showSortIndicator(int column, Qt::SortOrder order);

    int itemCount() const { return m_model->count(); }
    // Rows whose item is selected, first to last.
    std::vector<int> selectedRows() const;
    void selectAll();
    // Makes `row` the current and only selected item and scrolls to it.
    void selectRow(int row);

    // Where the user is in the list: what is selected and current, by name,
    // and how far the view is scrolled. A refill of the same folder puts it back.
    struct Place {
        std::vector<std::string> selected;
        std::string current;
        int vertical = 0;
        int horizontal = 0;
    };
    Place place() const;
    // Selects the items of `place` that are still there and scrolls back.
    void restorePlace(const Place &place);
    void scrollToTop();
    void setBackground(const QColor &colour);

    // What a drag of the selected items carries; nothing when there is nothing to drag.
    using DragSource = std::function<std::unique_ptr<QMimeData>()>;
    void setDragSource(DragSource source) { m_dragSource = std::move(source); }
    // What a drag started now would carry.
    std::unique_ptr<QMimeData> dragData() const;

    // Whether files may be dropped in: not while the archive may only be read.
    void setDropsAllowed(bool allowed) { m_dropsAllowed = allowed; }

    // Local files and folders named by a drop, or nothing when the drop
    // holds none or was dragged out of `window` itself.
    static QList<QUrl> droppedFiles(const QMimeData *data, const QObject *source, const QWidget *window);

signals:
    // A double-click anywhere in the list, on an item or not.
    void dblClick();
    // Enter or Return while the list has the keyboard.
    void enterPressed();
    void contextMenuRequested(const QPoint &globalPos);
    // A click on a column header of the detail view: the list wants sorting
    // by that column, in the order the click asks for.
    void sortRequested(int column, Qt::SortOrder order);
    void filesDropped(const QList<QUrl> &files);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setUpIconView();
    void setUpDetailView();
    void setUpDragAndDrop(QAbstractItemView *view);
    void applyIconViewStyle();
    void measureCaptions();
    void updateListScrollBar();
    void headerClicked(int column);
    void dragOut();

    FileListModel *m_model;
    QItemSelectionModel *m_selection;
    QStackedWidget *m_stack;
    QListView *m_iconView;
    QTableView *m_detailView;
    ViewStyle m_style = vsIcon;
    int m_widestCaption = 0;
    DragSource m_dragSource;
    bool m_dropsAllowed = false;
};
