/*
 * Loads the built-in pictures and hands them out as icons by index. Each public function fills a
 * static local on its first call and returns a cheap, shared copy from then on. All loading goes
 * through picture(), which registers the resources before it opens a file.
 */
#include "forms/widgets/imagelists.h"

#include <QPixmap>
#include <array>

// Resources of a static library must be registered by name, outside any namespace.
static void registerIcons()
{
    Q_INIT_RESOURCE(crateview);
}

namespace imagelists {

namespace {

// The position is the index callers pass, so the order must match List1. A missing name would
// compile and leave a null pointer at the end.
constexpr std::array<const char *, List1Count> List1Files = {"list1_00_about", "list1_01_delete", "list1_02_detailview",
    "list1_03_largeicons", "list1_04_listview", "list1_05_new", "list1_06_open", "list1_07_archive",
    "list1_08_smallicons", "list1_09_folderup", "list1_10_newfolder"};
constexpr std::array<const char *, List2Count> List2Files
    = {"list2_00_folder", "list2_01_folderopen", "list2_02_archive", "list2_03_file"};
constexpr std::array<const char *, List3Count> List3Files
    = {"list3_00_folder", "list3_01_image", "list3_02_text", "list3_03_file", "list3_04_sound", "list3_05_data"};

// Each picture is drawn as SVG and shipped as PNG at the size it is shown:
// 16 pixels for the first two lists, 32 for the third.
QPixmap picture(const char *file)
{
    // The static's initialiser runs the registration once, ahead of the first pixmap.
    static const bool registered = (registerIcons(), true);
    Q_UNUSED(registered);
    return QPixmap(QStringLiteral(":/icons/%1.png").arg(QLatin1String(file)));
}

void addPicture(QIcon &icon, const char *file, QIcon::Mode mode = QIcon::Normal)
{
    icon.addPixmap(picture(file), mode);
}

// Each list is drawn once, on first use.
template <std::size_t N> std::array<QIcon, N> drawList(const std::array<const char *, N> &files)
{
    std::array<QIcon, N> icons;
    for (std::size_t i = 0; i < N; ++i)
        addPicture(icons[i], files[i]);
    return icons;
}

template <std::size_t N> QIcon pick(const std::array<QIcon, N> &icons, int index)
{
    // Negative values are ruled out before the cast, which would make -1 a huge number; an index
    // outside the list gives an empty icon.
    return index >= 0 && static_cast<std::size_t>(index) < N ? icons[static_cast<std::size_t>(index)] : QIcon();
}

} // namespace

QIcon imageList1(int index)
{
    // Local rather than global, because a QPixmap needs the application object to exist.
    static const auto icons = drawList(List1Files);
    return pick(icons, index);
}

QIcon imageList2(int index)
{
    static const auto icons = drawList(List2Files);
    return pick(icons, index);
}

QIcon imageList3(int index)
{
    static const auto icons = drawList(List3Files);
    return pick(icons, index);
}

QIcon treeFolder()
{
    static const QIcon icon = [] {
        QIcon folder;
        addPicture(folder, List2Files[ClosedFolder]);
        addPicture(folder, List2Files[OpenFolder], QIcon::Selected);
        return folder;
    }();
    return icon;
}

QIcon listItem(int index)
{
    // Pairs the two lists by position, which fits only for 0 and 3: index 1 joins the open folder
    // with an image picture.
    static const std::array<QIcon, List2Count> icons = [] {
        std::array<QIcon, List2Count> made;
        for (std::size_t i = 0; i < made.size(); ++i) {
            addPicture(made[i], List2Files[i]);
            addPicture(made[i], List3Files[i]);
        }
        return made;
    }();
    return pick(icons, index);
}

} // namespace imagelists
