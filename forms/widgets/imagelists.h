#pragma once
// The window's three image lists. Their pictures are drawn for this program;
// the index of every role is fixed.

#include <QIcon>

namespace imagelists {

// ImageList1, 16 px: toolbar and menus.
enum List1 : int {
    About = 0,
    Delete = 1,
    DetailView = 2,
    LargeIcons = 3,
    ListView = 4,
    New = 5,
    Open = 6,
    Unused = 7,
    SmallIcons = 8,
    FolderUp = 9,
    NewFolder = 10,
};
// ImageList2, 16 px: tree and small list pictures. ImageList3, 32 px, uses
// 0 and 3 for the same roles.
enum List2 : int { ClosedFolder = 0, OpenFolder = 1, ArchiveRoot = 2, File = 3 };

inline constexpr int List1Count = 11;
inline constexpr int List2Count = 4;
inline constexpr int List3Count = 6;

QIcon imageList1(int index);
QIcon imageList2(int index);
QIcon imageList3(int index);

// A tree folder: the closed folder, the open one while it is selected.
QIcon treeFolder();
// A list item's picture (0 folder, 3 file): 32 px from ImageList3 for the
// large-icon view, 16 px from ImageList2 for the others.
QIcon listItem(int index);

} // namespace imagelists
