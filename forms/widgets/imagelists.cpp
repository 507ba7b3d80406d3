#include "forms/widgets/imagelists.h"

#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>
#include <array>

// Resources of a static library must be registered by name, outside any namespace.
static void registerIcons()
{
    Q_INIT_RESOURCE(crateview);
}

namespace imagelists {

namespace {

constexpr std::array<const char *, List1Count> List1Files = {"list1_00_about", "list1_01_delete", "list1_02_detailview",
    "list1_03_largeicons", "list1_04_listview", "list1_05_new", "list1_06_open", "list1_07_archive",
    "list1_08_smallicons", "list1_09_folderup", "list1_10_newfolder"};
constexpr std::array<const char *, List2Count> List2Files
    = {"list2_00_folder", "list2_01_folderopen", "list2_02_archive", "list2_03_file"};
constexpr std::array<const char *, List3Count> List3Files
    = {"list3_00_folder", "list3_01_image", "list3_02_text", "list3_03_file", "list3_04_sound", "list3_05_data"};

QPixmap render(const char *file, int size)
{
    static const bool registered = (registerIcons(), true);
    Q_UNUSED(registered);
    QSvgRenderer renderer(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(file)));
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    renderer.render(&painter);
    return pixmap;
}

void addPicture(QIcon &icon, const char *file, int size, QIcon::Mode mode = QIcon::Normal)
{
    icon.addPixmap(render(file, size), mode);
}

// Each list is drawn once, on first use.
template <std::size_t N> std::array<QIcon, N> drawList(const std::array<const char *, N> &files, int size)
{
    std::array<QIcon, N> icons;
    for (std::size_t i = 0; i < N; ++i)
        addPicture(icons[i], files[i], size);
    return icons;
}

template <std::size_t N> QIcon pick(const std::array<QIcon, N> &icons, int index)
{
    return index >= 0 && static_cast<std::size_t>(index) < N ? icons[static_cast<std::size_t>(index)] : QIcon();
}

} // namespace

QIcon imageList1(int index)
{
    static const auto icons = drawList(List1Files, 16);
    return pick(icons, index);
}

QIcon imageList2(int index)
{
    static const auto icons = drawList(List2Files, 16);
    return pick(icons, index);
}

QIcon imageList3(int index)
{
    static const auto icons = drawList(List3Files, 32);
    return pick(icons, index);
}

QIcon treeFolder()
{
    static const QIcon icon = [] {
        QIcon folder;
        addPicture(folder, List2Files[ClosedFolder], 16);
        addPicture(folder, List2Files[OpenFolder], 16, QIcon::Selected);
        return folder;
    }();
    return icon;
}

QIcon listItem(int index)
{
    static const std::array<QIcon, List2Count> icons = [] {
        std::array<QIcon, List2Count> made;
        for (std::size_t i = 0; i < made.size(); ++i) {
            addPicture(made[i], List2Files[i], 16);
            addPicture(made[i], List3Files[i], 32);
        }
        return made;
    }();
    return pick(icons, index);
}

} // namespace imagelists
