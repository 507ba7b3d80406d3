#include "forms/session/editorchoice.h"

#include <QFileInfo>
#include <QSettings>

namespace {

// The user's settings of this program: ~/.config/crateview/crateview.conf.
const QString Owner = QStringLiteral("crateview");

// One key per extension, in lower case: the game does not tell BCBaiker.MSG
// from bcbaiker.msg, nor does the user. Files without one share a key.
QString keyOf(const QString &fileName)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    return QStringLiteral("editors/") + (suffix.isEmpty() ? QStringLiteral("-") : QStringLiteral(".") + suffix);
}

} // namespace

QString EditorChoice::program(const QString &fileName) const
{
    const QSettings store(Owner, Owner);
    return store.value(keyOf(fileName)).toString();
}

void EditorChoice::keep(const QString &fileName, const QString &program) const
{
    QSettings store(Owner, Owner);
    store.setValue(keyOf(fileName), program);
}
