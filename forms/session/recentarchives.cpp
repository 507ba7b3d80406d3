/*
 * Keeps a list of paths under one settings key; both methods read it afresh, change it and write
 * it back, so an object holds no state.
 */
#include "forms/session/recentarchives.h"

#include <QFileInfo>
#include <QSettings>

namespace {

const QString Key = QStringLiteral("recentArchives");
// The user's settings of this program: ~/.config/crateview/crateview.conf.
const QString Owner = QStringLiteral("crateview");

} // namespace

QStringList RecentArchives::paths() const
{
    QSettings store(Owner, Owner);
    const QStringList kept = store.value(Key).toStringList();
    QStringList present;
    for (const QString &path : kept)
        if (QFileInfo(path).isFile())
            present << path;
    // Written back only when a path was dropped, so plain reading leaves the settings untouched.
    if (present != kept)
        store.setValue(Key, present);
    return present;
}

void RecentArchives::add(const QString &path) const
{
    QSettings store(Owner, Owner);
    QStringList kept = store.value(Key).toStringList();
    kept.removeAll(path);
    kept.prepend(path);
    store.setValue(Key, kept.mid(0, Kept));
}
