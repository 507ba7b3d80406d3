#pragma once
// ListView1: one file list in four views. Large icons, small icons and list
// are one icon view in three settings; details is a table with grid lines.
// Both share one model and one selection, so switching the view keeps the
// items and what is selected, and costs no refill.

#include "forms/filelistmodel.h"

#include <QWidget>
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

    int itemCount() const { return m_model->count(); }
    // Rows whose item is selected, first to last.
    std::vector<int> selectedRows() const;
    void selectAll();
    void setBackground(const QColor &colour);

signals:
    // A double-click anywhere in the list, on an item or not.
    void dblClick();
    void contextMenuRequested(const QPoint &globalPos);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void setUpIconView();
    void setUpDetailView();
    void applyIconViewStyle();
    void measureCaptions();
    void updateListScrollBar();

    FileListModel *m_model;
    QItemSelectionModel *m_selection;
    QStackedWidget *m_stack;
    QListView *m_iconView;
    QTableView *m_detailView;
    ViewStyle m_style = vsIcon;
    int m_widestCaption = 0;
};
