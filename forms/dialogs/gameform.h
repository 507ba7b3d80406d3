#pragma once
// TGameForm: File > "Open game folder...". A game install as the game reads
// it: the merged names of every archive and folder in a tree and a list that
// name the source serving each file. The profile that decides the order can
// be changed; a filter narrows the names to the overridden ones or to what
// one source adds; "Will not find..." lists what the game misses. The view
// only reads: files are extracted from the source that serves them.

#include "forms/models/gamecontent.h"

#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class ArchiveHost;
class FolderTreeModel;
class QComboBox;
class QPushButton;
class QTreeView;
class TListView;

namespace desktop {
class UserDialogs;
}

class TGameForm : public QWidget
{
    Q_OBJECT
public:
    // How a file is viewed: copied into the folder `copyFolder` gives (none
    // when it gives ""), then the copy opened by `open`.
    struct Viewing {
        std::function<std::string()> copyFolder;
        std::function<void(const std::string &path)> open;
    };

    // Reads the install at `folder` under the profile its files suggest; the
    // error box and nothing when the folder cannot be listed.
    static TGameForm *open(
        QWidget *owner, desktop::UserDialogs &dialogs, ArchiveHost &host, const std::string &folder, Viewing viewing);

    const GameContent &content() const { return m_content; }
    // The folder the list shows ("" or ending in a backslash).
    const std::string &listFolder() const { return m_listFolder; }
    // Shows the folder `path` of the tree in the list.
    void showFolder(const std::string &path);

private:
    TGameForm(QWidget *owner, desktop::UserDialogs &dialogs, ArchiveHost &host, std::string folder,
        gameview::GameView view, Viewing viewing);

    void ProfileBoxChange();
    void FilterBoxChange();
    void TreeView1Change();
    void ExtractButtonClick();
    void UnfoundButtonClick();
    // Enters a folder, or views a file as the game reads it.
    void ListView1DblClick();

    void fillFilters();
    void rebuild();
    void showTitle();
    // Archive paths of the list's selected items; the shown folder when none is selected.
    std::vector<std::string> selectedItems() const;

    desktop::UserDialogs &m_dialogs;
    ArchiveHost &m_host;
    Viewing m_viewing;
    std::string m_folder;
    GameContent m_content;
    std::string m_listFolder;
    FolderTreeModel *m_tree;

    QComboBox *ProfileBox;
    QComboBox *FilterBox;
    QPushButton *ExtractButton;
    QPushButton *UnfoundButton;
    QTreeView *TreeView1;
    TListView *ListView1;
};
