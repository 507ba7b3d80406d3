#pragma once
// The main window as the user left it, kept in the user's settings between
// runs: its size and place, the splitter, and the list's view, columns and
// sort. A first run has none of it and keeps the window's own defaults.

#include <QByteArray>
#include <Qt>
#include <optional>

struct WindowLayout {
    QByteArray geometry;
    QByteArray splitter;
    // The detail view's header: column widths and order.
    QByteArray columns;
    // TListView::ViewStyle.
    std::optional<int> viewStyle;
    // The sort column, or nothing for the directory's order.
    std::optional<int> sortColumn;
    Qt::SortOrder sortOrder = Qt::AscendingOrder;

    static WindowLayout load();
    void save() const;
};
