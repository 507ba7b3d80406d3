#include "forms/widgets/viewerpictures.h"

#include <QPixmap>

// Resources of a static library must be registered by name, outside any namespace.
static void registerPictures()
{
    Q_INIT_RESOURCE(msgview);
    Q_INIT_RESOURCE(startup);
}

namespace viewerpictures {
namespace {

// Drawn as SVG, shipped as PNG at the size shown.
QIcon picture(const QString &file)
{
    static const bool registered = (registerPictures(), true);
    Q_UNUSED(registered);
    const QPixmap pixmap(file);
    // The same picture when selected: the style would tint it otherwise.
    QIcon icon(pixmap);
    icon.addPixmap(pixmap, QIcon::Selected);
    return icon;
}

} // namespace

QIcon msgRow()
{
    return picture(QStringLiteral(":/msgview/ab.png"));
}

QIcon datFile()
{
    return picture(QStringLiteral(":/startup/datfile.png"));
}

} // namespace viewerpictures
