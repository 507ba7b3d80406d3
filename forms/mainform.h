#pragma once
// TForm1: the main window. A folder tree on the left and the list of the
// selected folder's sub-folders and files on the right, under a menu and a
// toolbar and above a status bar; two pop-up menus serve the list and the
// tree. The window owns the open archive and drives it.

#include "archive/datfile.h"
#include "forms/filelistview.h"
#include "viewers/textencoding.h"

#include <QMainWindow>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class FolderTreeModel;
class ProgressHost;
class TAbout;
class QAction;
class QActionGroup;
class QLabel;
class QMenu;
class QProgressBar;
class QSplitter;
class QStatusBar;
class QToolBar;
class QTreeView;

namespace desktop {
class Launcher;
class UserDialogs;
} // namespace desktop

class TForm1 : public QMainWindow
{
    Q_OBJECT
public:
    // Every modal question goes through `dialogs`, every other program is
    // started through `launcher`; both must outlive the window.
    TForm1(desktop::UserDialogs &dialogs, desktop::Launcher &launcher, QWidget *parent = nullptr);
    ~TForm1() override;

    // Archive commands and the routines other windows call.
    void OpenArchive(int openExisting);
    void BuildFolderTree();
    void FillFileList();
    std::string CurrentFolderPath() const;
    void ShowListProgress(std::uint32_t max);
    void HideListProgress();
    std::string RunExtraction(bool askForFolder, bool selectedOnly);
    std::string BrowseForFolder(const QString &title);
    // Every file below `folder` that an import may take; false when the user
    // cancelled the walk.
    bool CollectFiles(const std::string &folder, std::vector<std::string> &list);
    void AddFolder(int parentIndex, std::string name);
    // A checked name, or nothing when the user cancelled.
    std::optional<std::string> AskFolderName(const QString &prompt);
    void CreateDefaultFolders();
    // Extracts the selected entries into TempFolder and opens the last one.
    void OpenSelectedEntries();

    // Handlers, named after the control they were first written for.
    void ToolButton1Click();
    void ToolButton3Click();
    void Exit1Click();
    void ToolButton10Click();
    void ToolButton11Click();
    void ToolButton12Click();
    void ToolButton13Click();
    void ListView1DblClick(QObject *sender);
    void ListView1SelectItem();
    void TreeView1Change();
    void PopupMenu1Popup();
    void PopupMenu2Popup();
    void Selectall1Click();
    void Extra1Click();
    void Extractto1Click();
    void Selectedfiles1Click();
    void Fromfolder1Click();
    void Createnewfolder1Click();
    void ToolButton15Click();
    void FormPaint();

    // The folder tree's nodes with their paths (the list of folder paths).
    FolderTreeModel *folderTree() const { return m_folderTree; }
    // True while an extraction or import runs; the window then takes no commands.
    bool engineRunning() const { return m_engineRunning; }

    // Members shared with the other windows. The archive reports to the host,
    // so it is declared after it and goes first when the window is destroyed.
    std::unique_ptr<ProgressHost> Host;
    std::unique_ptr<TDatFile> Archive;
    QProgressBar *ListProgress = nullptr;
    std::string TempFolder;
    // The startup dialog has been shown; it greets the user once per run.
    bool StartupShown = false;
    // The code table the MSG viewers use, kept for the run.
    int MsgCodeTable = 0;
    // The text viewers' Encoding, kept for the run; a code table here means MsgCodeTable.
    crateview::TextEncoding MsgEncoding = crateview::TextEncoding::Levaja;
    TAbout *About;

    // Components.
    QToolBar *ToolBar1;
    QTreeView *TreeView1;
    QSplitter *Splitter1;
    TListView *ListView1;
    QStatusBar *StatusBar1;
    QLabel *StatusPanels[4];

    QAction *ToolButton1, *ToolButton3, *ToolButton6, *ToolButton8, *ToolButton10, *ToolButton11, *ToolButton12,
        *ToolButton13, *ToolButton15;

    QMenu *File1, *View1, *Extract1, *Import1, *Help1;
    QAction *New1, *Open1, *Exit1;
    QAction *Toolbar2, *Smallicons1, *Listview2, *Detailview1;
    QAction *ExtrAll1, *Ext_to1;
    QAction *Selectedfiles2, *Fromfolder2;
    QAction *Contents1, *SearchforHelpOn1, *HowtoUseHelp1, *About1;

    QMenu *PopupMenu1, *View2, *ArrangeIcons1, *Importfiles1, *New2;
    QAction *Open2;
    QAction *Toolbar3, *Smallicons2, *Listview3, *Detailview2;
    QAction *byName1, *byType1, *bySize1;
    QAction *Selectedfiles1, *Fromfolder1, *FromotherDATfile1;
    QAction *Extra1, *Extractto1;
    QAction *Folder1;
    QAction *Selectall1;

    QMenu *PopupMenu2;
    QAction *NewFolder1;

protected:
    void closeEvent(QCloseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void createActions();
    void createToolBar();
    void createMainMenu();
    void createPopupMenus();
    void createViews();
    void createStatusBar();
    void connectHandlers();

    QAction *makeAction(const char *name, const QString &caption, int image = -1);
    void setViewMode(TListView::ViewStyle style, QAction *button, QAction *mainItem, QAction *popupItem);
    void setPanel(int panel, const QString &text);
    void repaintStatusBar();
    void selectNode(const QModelIndex &node);
    QModelIndex selectedNode() const;
    void showPopupMenu1(const QPoint &globalPos);
    void showPopupMenu2(const QPoint &pos);
    // Shows what the last run left alone, if anything.
    void showSkipped();

    desktop::UserDialogs &m_dialogs;
    desktop::Launcher &m_launcher;
    FolderTreeModel *m_folderTree;
    bool m_engineRunning = false;
    // The progress window's Cancel was confirmed; heard by the folder walk,
    // which runs before the archive's own run.
    bool m_cancelRaised = false;
    // How far ListProgress moves at each of its steps.
    int m_listProgressStep = 0;
};
