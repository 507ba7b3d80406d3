/*
 * Keeps the main window's layout in QSettings, under one group. load() and save() must agree on
 * each key, or a value is written but not read back. Whatever is absent loads as an empty byte
 * array, an empty optional or ascending order.
 */
#include "forms/widgets/windowlayout.h"

#include <QSettings>

namespace {

// The user's settings of this program: ~/.config/crateview/crateview.conf.
const QString Owner = QStringLiteral("crateview");
const QString Group = QStringLiteral("window");

// Tells a stored 0 from no number at all: a missing key and text that is not a number both give
// nullopt.
std::optional<int> number(const QSettings &store, const QString &key)
{
    bool valid = false;
    const int value = store.value(key).toInt(&valid);
    return valid ? std::optional<int>(value) : std::nullopt;
}

} // namespace

WindowLayout WindowLayout::load()
{
    QSettings store(Owner, Owner);
    store.beginGroup(Group);
    WindowLayout layout;
    layout.geometry = store.value(QStringLiteral("geometry")).toByteArray();
    layout.splitter = store.value(QStringLiteral("splitter")).toByteArray();
    layout.columns = store.value(QStringLiteral("columns")).toByteArray();
    layout.viewStyle = number(store, QStringLiteral("view"));
    layout.sortColumn = number(store, QStringLiteral("sortColumn"));
    // An empty optional equals no order, so it falls to ascending.
    layout.sortOrder
        = number(store, QStringLiteral("sortOrder")) == Qt::DescendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    return layout;
}

void WindowLayout::save() const
{
    QSettings store(Owner, Owner);
    store.beginGroup(Group);
    store.setValue(QStringLiteral("geometry"), geometry);
    store.setValue(QStringLiteral("splitter"), splitter);
    store.setValue(QStringLiteral("columns"), columns);
    if (viewStyle)
        store.setValue(QStringLiteral("view"), *viewStyle);
    // Without the removal, a column saved earlier, say 2, would come back after the user returned
    // to the directory's order.
    if (sortColumn)
        store.setValue(QStringLiteral("sortColumn"), *sortColumn);
    else
        store.remove(QStringLiteral("sortColumn"));
    store.setValue(QStringLiteral("sortOrder"), static_cast<int>(sortOrder));
}
