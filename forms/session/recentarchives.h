#pragma once
// The archives opened or created last, newest first, kept in the user's
// settings between runs. Files that are no longer there leave the list.

#include <QString>
#include <QStringList>

class RecentArchives
{
public:
    static constexpr int Kept = 10;

    // The archives that still exist; the missing ones are forgotten.
    QStringList paths() const;
    // Puts `path` first, dropping an older mention of it and the oldest past Kept.
    void add(const QString &path) const;
};
