#pragma once
// TForm1: the main window. A folder tree on the left and the list of the
// selected folder's sub-folders and files on the right, under a menu and a
// toolbar and above a status bar; two pop-up menus serve the list and the
// tree. The window owns the open archive and drives it. Its components and
// handlers are its own: other windows and the tests reach them through the
// object names they carry.

#include "archive/datfile.h"
#include "forms/widgets/filelistview.h"
#include "platform/desktop/refocusingdialogs.h"
#include "platform/desktop/tempfolder.h"
#include "viewers/textencoding.h"

#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ArchiveSession;
class EditedCopies;
class FolderTreeModel;
class HelpWindow;
class TAbout;
class TCompareForm;
class TFindForm;
class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QMimeData;
class QProgressBar;
class QSplitter;
class QStatusBar;
class QTemporaryDir;
class QToolBar;
class QTreeView;
class QUrl;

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

    // The routines other windows call.
    void OpenArchive(int openExisting);
    // Opens the archive at `path` without a dialog: the program's argument, a
    // recent archive. A failure shows the usual error box and leaves no archive.
    void OpenArchiveFile(const std::string &path);
    // Opens the game install at `folder` in a window of its own, read only: the
    // program's folder argument, File > "Open game folder...".
    void OpenGameFolder(const std::string &folder);
    void BuildFolderTree();
    void FillFileList();
    std::string CurrentFolderPath() const;
    std::string RunExtraction(bool askForFolder, bool selectedOnly);
    // The folder picker, starting in `startFolder`; "" when cancelled.
    std::string BrowseForFolder(const QString &title, const QString &startFolder);
    // Goes to the folder of the archive entry `name` and selects it in the list.
    void ShowEntry(const std::string &name);
    // Opens the archive entry `name` in its viewer at line `line` (counted from 1).
    void OpenEntryAt(const std::string &name, std::uint32_t line);

    // The folder tree's nodes with their paths (the list of folder paths).
    FolderTreeModel *folderTree() const { return m_folderTree; }
    // The open archive and the road of every command on it.
    ArchiveSession &session() const { return *m_session; }

    // Members shared with the other windows.
    std::string TempFolder;
    // The startup dialog has been shown; it greets the user once per run.
    bool StartupShown = false;
    // The code table the MSG viewers use, kept for the run.
    int MsgCodeTable = 0;
    // The text viewers' Encoding, kept for the run; a code table here means MsgCodeTable.
    crateview::TextEncoding MsgEncoding = crateview::TextEncoding::Levaja;

protected:
    void closeEvent(QCloseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void childEvent(QChildEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // How the views are brought up to date after an engine command.
    enum class Refresh {
        Nothing,
        // The list of the shown folder.
        List,
        // The tree from the archive, with the root shown.
        Tree,
        // The tree from the archive, still showing the current folder where it remains.
        TreeKeepingFolder,
    };

    // Archive commands.
    void ShowListProgress(std::uint32_t max);
    void HideListProgress();
    void AddFolder(int parentIndex, std::string name);
    // A checked name, or nothing when the user cancelled.
    std::optional<std::string> AskFolderName(const QString &prompt);
    // A new name for the item `current` of the list, or nothing when the user cancelled.
    std::optional<std::string> AskNewName(const QString &current);
    // The name dialog until it gives a name without a separator that `taken`
    // does not refuse; nothing when the user cancelled.
    std::optional<QString> askName(
        const QString &prompt, const QString &preset, const std::function<bool(const QString &)> &taken);
    void CreateDefaultFolders();
    // Extracts the selected entries into TempFolder and opens the last one.
    void OpenSelectedEntries();
    // Opens the selected file's watched copy in the program remembered for
    // its type (or the desktop's), or in one the user picks now.
    void editSelectedEntry(bool pickProgram);
    // Before the archive or the window closes: true when no entry is open
    // for editing, or the user stops watching the copies.
    bool letEditedCopiesGo();

    // Handlers, named after the control they were first written for.
    void ToolButton1Click();
    void ToolButton3Click();
    void OpenGame1Click();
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
    void FromotherDATfile1Click();
    void Createnewfolder1Click();
    void ToolButton15Click();
    void ToolButton8Click();
    void Rename1Click();
    void EditEntry1Click();
    void EditWith1Click();
    void Compact1Click();
    void Reload1Click();
    void Find1Click();
    void Compare1Click();
    void Contents1Click();
    void FormPaint();

    void createActions();
    void createToolBar();
    void createMainMenu();
    void createPopupMenus();
    void createViews();
    void createStatusBar();
    void connectHandlers();
    // The size, splitter and list view the user left at the last run's end.
    void restoreLayout();
    void saveLayout() const;

    QAction *makeAction(const char *name, const QString &caption, int image = -1);
    void setViewMode(TListView::ViewStyle style, QAction *button, QAction *mainItem, QAction *popupItem);
    void setPanel(int panel, const QString &text);
    void repaintStatusBar();
    void selectNode(const QModelIndex &node);
    QModelIndex selectedNode() const;
    void showPopupMenu1(const QPoint &globalPos);
    void showPopupMenu2(const QPoint &pos);

    // Opening and closing.
    // Replaces the archive by the one at `name` and shows its folder `show`,
    // or the nearest parent of it; false, with the error shown, when it fails.
    bool replaceArchive(const std::string &name, int openExisting, const std::string &show = std::string());
    // The tree from the archive, then the folder `show` or its nearest parent in the list.
    void buildFolderTree(const std::string &show);
    void archiveOpened();
    // Empties the views once no archive is open.
    void archiveClosed();
    // The archive was read again after another program changed it.
    void archiveReread();
    void showArchiveState();
    // Every action's enabled state, from the archive (open, writable, its
    // layout) and the list's selection; runs on every change of either.
    void updateActions();
    void fillRecentMenu();

    // Brings the views up to date after a command that gave `done`; false
    // when it did not run or the archive was closed.
    bool commandEnded(const std::optional<DatResult> &done, Refresh refresh);
    void refreshViews(Refresh refresh);
    // Archive paths of the list's selected items, first to last.
    std::vector<std::string> selectedItemPaths() const;
    // An archive is open that may be written, and no command runs.
    bool mayWrite() const;
    // An archive is open and no command runs.
    bool mayRead() const;
    // Where the import pickers start: where the user last imported from, else
    // where they last extracted to, else the archive's folder.
    QString importPickerStart() const;
    // Imports disk files and folders into the archive folder `folder`.
    void importDropped(const QList<QUrl> &urls, const std::string &folder);
    // Extracts the selection into a private folder of its own and names the
    // copies as file URLs, for a drag to another program; nothing when no
    // copy could be made.
    std::unique_ptr<QMimeData> selectionMimeData();
    // A message in the status bar until the next action.
    void showSummary(const QString &text);
    void extractionSummary(const std::string &folder, const DatResult &done);
    void importSummary(const std::string &folder, const DatResult &done);
    void setSortOrder(int column, Qt::SortOrder order);
    void applyFilter(const QString &text);
    // The list's counts in the status bar; with a filter, how many of the items it shows.
    void showCounts();
    // Runs after each modal question: with no window manager nobody else
    // gives the keyboard back to the window.
    void regainFocus();

    // The dialogs the window was given, giving the keyboard back after each question.
    desktop::RefocusingDialogs m_dialogs;
    desktop::Launcher &m_launcher;
    FolderTreeModel *m_folderTree;
    // The folder the list shows: what every command acts on.
    std::string m_listFolder;
    ArchiveSession *m_session;
    // The entries open for editing in other programs, and their put-back.
    EditedCopies *m_editedCopies;
    // How far ListProgress moves at each of its steps.
    int m_listProgressStep = 0;
    // Where the last extraction of this run went; the folder picker starts there.
    QString m_lastExtractFolder;
    // Where the last import of this run came from.
    QString m_lastImportFolder;
    // TempFolder, this run's own: the viewing and drag copies go with it.
    desktop::RunTempFolder m_runFolder{desktop::privateTempFolder()};
    // The copies made for the last drag to another program.
    std::unique_ptr<QTemporaryDir> m_dragCopies;
    QPointer<TFindForm> m_findForm;
    QPointer<TCompareForm> m_compareForm;
    QPointer<HelpWindow> m_help;

    QProgressBar *ListProgress = nullptr;
    TAbout *About;

    // Components.
    QToolBar *ToolBar1;
    QTreeView *TreeView1;
    QSplitter *Splitter1;
    QLineEdit *FilterEdit;
    TListView *ListView1;
    QStatusBar *StatusBar1;
    QLabel *StatusPanels[4];
    // Says when the archive can only be read.
    QLabel *ArchiveState;

    QAction *ToolButton1, *ToolButton3, *ToolButton6, *ToolButton8, *ToolButton10, *ToolButton11, *ToolButton12,
        *ToolButton13, *ToolButton15;

    QMenu *File1, *Recent1, *Edit1, *View1, *Extract1, *Import1, *Help1;
    QAction *New1, *Open1, *OpenGame1, *Reload1, *Compact1, *Compare1, *Close1, *Exit1;
    QAction *Find1, *FocusFilter1, *GoUp1;
    QAction *Toolbar2, *Smallicons1, *Listview2, *Detailview1;
    QAction *ExtrAll1, *Ext_to1;
    QAction *Selectedfiles2, *Fromfolder2, *FromotherDATfile2;
    QAction *Contents1, *About1;

    QMenu *PopupMenu1, *View2, *ArrangeIcons1, *Importfiles1, *New2;
    QAction *Open2, *Rename1, *EditEntry1, *EditWith1;
    QAction *Toolbar3, *Smallicons2, *Listview3, *Detailview2;
    QAction *byName1, *byType1, *bySize1;
    QAction *Selectedfiles1, *Fromfolder1, *FromotherDATfile1;
    QAction *Extra1, *Extractto1;
    QAction *Folder1;
    QAction *Selectall1;

    QMenu *PopupMenu2;
    QAction *NewFolder1;
};
