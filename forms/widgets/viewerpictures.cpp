#include "forms/widgets/viewerpictures.h"

#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

// Resources of a static library must be registered by name, outside any namespace.
static void registerPictures()
{
    Q_INIT_RESOURCE(msgview);
    Q_INIT_RESOURCE(startup);
}

namespace viewerpictures {
namespace {

QIcon render(const QString &file, int size)
{
    static const bool registered = (registerPictures(), true);
    Q_UNUSED(registered);
    QSvgRenderer renderer(file);
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    renderer.render(&painter);
    painter.end();
    // The same picture when selected: the style would tint it otherwise.
    QIcon icon(pixmap);
    icon.addPixmap(pixmap, QIcon::Selected);
    return icon;
}

} // namespace

QIcon msgRow()
{
    return render(QStringLiteral(":/msgview/ab.svg"), 16);
}

QIcon datFile()
{
    return render(QStringLiteral(":/startup/datfile.svg"), 32);
}

} // namespace viewerpictures
