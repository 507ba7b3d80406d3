// The main window's construction: its views, status bar and wiring, and its
// close.

#include "forms/mainform.h"

#include "forms/dialogs/aboutfrm.h"
#include "forms/dialogs/findform.h"
#include "forms/models/foldertreemodel.h"
#include "forms/session/archivesession.h"
#include "forms/session/editedcopies.h"
#include "forms/viewers/rememberedencoding.h"
#include "forms/widgets/displaytext.h"
#include "forms/widgets/treedrops.h"
#include "forms/widgets/windowlayout.h"
#include "platform/desktop/tempfolder.h"

#include <QChildEvent>
#include <QCloseEvent>
#include <QDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QShortcut>
#include <QSplitter>
#include <QStatusBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// The grey of the views until the first archive is shown.
const QColor clGray(0x80, 0x80, 0x80);

// Only the Base role changes; the widget's palette is copied, altered and set back, so its other
// colours stay as they were.
void setBase(QWidget *widget, const QColor &colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Base, colour);
    widget->setPalette(palette);
}

} // namespace

// The order of the steps matters. The session is made with TempFolder, and the edited copies with
// the session, so both come after that path is set. createViews hands actions to the list and the
// tree, so createActions runs before it, and connectHandlers comes after every create step because
// it uses the pointers they fill. The member list must also keep m_dialogs ahead of m_launcher and
// m_folderTree, the order in which the header declares them.
TForm1::TForm1(desktop::UserDialogs &dialogs, desktop::Launcher &launcher, QWidget *parent)
    : QMainWindow(parent), m_dialogs(dialogs, *this), m_launcher(launcher), m_folderTree(new FolderTreeModel(this))
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Crateview"));
    // m_runFolder is a member with its own initializer, so the folder already has its path when
    // this body starts.
    TempFolder = m_runFolder.path();
    // The viewers start with the choice of the last run.
    MsgEncoding = RememberedEncoding().encoding();
    // MsgCodeTable takes over the remembered choice only when that choice is a code table; with
    // any other encoding it keeps its initial 0.
    if (crateview::isCodeTable(MsgEncoding))
        MsgCodeTable = static_cast<int>(MsgEncoding);
    m_session = new ArchiveSession(*this, m_dialogs, TempFolder);
    m_editedCopies = new EditedCopies(*m_session, m_dialogs, *this, TempFolder);

    createActions();
    createToolBar();
    createMainMenu();
    createPopupMenus();
    createViews();
    createStatusBar();
    connectHandlers();

    // Made once with the window and shown as often as asked.
    About = new TAbout(this, launcher);

    // Defaults for a first run. restoreLayout comes afterwards and overrides them when a saved
    // geometry exists. The menu bar's height is added, so 407 covers only what lies below the
    // menu.
    move(191, 109);
    resize(593, 407 + menuBar()->sizeHint().height());
    restoreLayout();
    updateActions();
}

// Each part is applied only when it was saved, so an empty or partial layout leaves the
// constructor's defaults for the rest. The view style goes through the same handlers as a click,
// which keeps the toolbar button and both menu items in step with the list.
void TForm1::restoreLayout()
{
    const WindowLayout layout = WindowLayout::load();
    if (!layout.geometry.isEmpty())
        restoreGeometry(layout.geometry);
    if (!layout.splitter.isEmpty())
        Splitter1->restoreState(layout.splitter);
    // A header's saved state carries its sort indicator too. The sort order is therefore applied
    // last, through setSortOrder, so that the indicator, the model and the menu marks agree.
    if (!layout.columns.isEmpty())
        ListView1->detailView()->horizontalHeader()->restoreState(layout.columns);
    switch (layout.viewStyle.value_or(TListView::vsIcon)) {
    case TListView::vsSmallIcon:
        ToolButton11Click();
        break;
    case TListView::vsList:
        ToolButton12Click();
        break;
    case TListView::vsReport:
        ToolButton13Click();
        break;
    // A missing style counts as vsIcon and lands here, which leaves the list in the view it was
    // built with.
    default:
        break;
    }
    if (layout.sortColumn)
        setSortOrder(*layout.sortColumn, layout.sortOrder);
}

// Collects what restoreLayout reads back. It is const and only reads the widgets, so it has to run
// while they still show the state worth keeping; closeEvent calls it before the session is closed.
void TForm1::saveLayout() const
{
    WindowLayout layout;
    layout.geometry = saveGeometry();
    layout.splitter = Splitter1->saveState();
    layout.columns = ListView1->detailView()->horizontalHeader()->saveState();
    layout.viewStyle = ListView1->viewStyle();
    // DirectoryOrder means that no column sorts the list. sortColumn then stays empty, and the
    // next start skips setSortOrder and keeps the archive's own order.
    if (const int column = ListView1->model()->sortColumn(); column != FileListModel::DirectoryOrder)
        layout.sortColumn = column;
    layout.sortOrder = ListView1->model()->sortOrder();
    layout.save();
}

// Defaulted here and not in the header, because m_dragCopies is a unique_ptr to QTemporaryDir,
// which the header only forward declares. Destroying it needs the complete type that this file
// includes.
TForm1::~TForm1() = default;

// Builds the splitter with the tree on the left and, on the right, a pane holding the filter field
// and the list. It needs the actions to exist already, and it must set the tree's model before
// connectHandlers, since that is what gives the tree the selection model connected there.
void TForm1::createViews()
{
    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setHandleWidth(5);
    Splitter1->setChildrenCollapsible(false);

    TreeView1 = new QTreeView(Splitter1);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setModel(m_folderTree);
    TreeView1->setHeaderHidden(true);
    TreeView1->setIndentation(19);
    TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TreeView1->setSelectionMode(QAbstractItemView::SingleSelection);
    // Equal row heights let the view measure one row instead of all of them, which counts in large
    // trees; a row of a different height would be drawn wrongly.
    TreeView1->setUniformRowHeights(true);
    TreeView1->setAnimated(false);
    TreeView1->setMinimumWidth(1);
    TreeView1->setContextMenuPolicy(Qt::CustomContextMenu);
    // The tree scrolls sideways for deep folders instead of cutting their names.
    TreeView1->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    TreeView1->header()->setStretchLastSection(false);
    setBase(TreeView1, clGray);

    // In a scrolling view the drag events arrive at the viewport, so that is the widget that has
    // to accept drops.
    TreeView1->viewport()->setAcceptDrops(true);
    TreeView1->setDropIndicatorShown(false);
    // Both callbacks look at the window when they are called, not now. mayWrite therefore answers
    // for the archive that is open at that moment and for a command that may be running.
    new TreeDrops(
        *TreeView1, *m_folderTree, [this] { return mayWrite(); },
        [this](const QList<QUrl> &files, const std::string &folder) { importDropped(files, folder); });

    // The list with its filter field above it.
    auto *listPane = new QWidget(Splitter1);
    listPane->setObjectName(QStringLiteral("ListPane"));
    auto *listLayout = new QVBoxLayout(listPane);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(2);
    FilterEdit = new QLineEdit(listPane);
    FilterEdit->setObjectName(QStringLiteral("FilterEdit"));
    FilterEdit->setPlaceholderText(QStringLiteral("Filter this folder (Ctrl+L)"));
    FilterEdit->setClearButtonEnabled(true);
    // Sends the field's key presses through eventFilter, which gives Esc its meaning there.
    FilterEdit->installEventFilter(this);
    listLayout->addWidget(FilterEdit);
    ListView1 = new TListView(listPane);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setBackground(clGray);
    listLayout->addWidget(ListView1);
    // The list's own keys: they work while the list has the keyboard, not in the filter field.
    ListView1->addActions({Selectall1, ToolButton8, Rename1, EditEntry1, GoUp1});
    // The same action serves the tree, so its keys work on either side of the splitter.
    TreeView1->addAction(GoUp1);
    // The slash key is bound to the list and its children only. The filter field is a sibling of
    // the list, so a slash typed there is still entered as text.
    auto *slash = new QShortcut(QKeySequence(Qt::Key_Slash), ListView1);
    slash->setContext(Qt::WidgetWithChildrenShortcut);
    connect(slash, &QShortcut::activated, FocusFilter1, &QAction::trigger);

    // Both widgets already have the splitter as parent; adding them again in this order fixes
    // their places. The stretch factors and sizes below go by position: 0 is the tree and 1 the
    // list pane.
    Splitter1->addWidget(TreeView1);
    Splitter1->addWidget(listPane);
    // With factors 0 and 1, widening the window gives the extra room to the list while the tree
    // keeps its width.
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);
    // 200 and 393 add up to 593, the width the constructor gives the window.
    Splitter1->setSizes({200, 393});
    setCentralWidget(Splitter1);
}

// Four panels, numbered 0 to 3, are what setPanel and the counts write to; a separate label at the
// right end tells the archive's state.
void TForm1::createStatusBar()
{
    StatusBar1 = statusBar();
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    // The selection's count and size need more room than the count alone.
    constexpr int Widths[3] = {80, 202, 220};
    for (int panel = 0; panel < 4; ++panel) {
        auto *label = new QLabel(StatusBar1);
        label->setObjectName(QStringLiteral("Panel%1").arg(panel));
        label->setContentsMargins(3, 0, 3, 0);
        // Widths has entries for panels 0 to 2 only. The test keeps the index inside the array and
        // leaves panel 3 free to stretch.
        if (panel < 3)
            label->setFixedWidth(Widths[panel]);
        StatusPanels[panel] = label;
    }
    StatusPanels[1]->setAlignment(Qt::AlignCenter);
    StatusPanels[1]->setFrameStyle(QFrame::Panel | QFrame::Raised);
    // The last panel takes the rest of the bar, as a status bar's last part does.
    for (int panel = 0; panel < 4; ++panel)
        StatusBar1->addWidget(StatusPanels[panel], panel == 3 ? 1 : 0);
    // A permanent widget is not covered by temporary messages, unlike the four panels, so the
    // archive's state stays readable while a summary is shown.
    ArchiveState = new QLabel(StatusBar1);
    ArchiveState->setObjectName(QStringLiteral("ArchiveState"));
    ArchiveState->setContentsMargins(3, 0, 3, 0);
    StatusBar1->addPermanentWidget(ArchiveState);
}

// Ties every action, view and session signal to its handler. Actions that offer the same command
// in the toolbar, the main menu and a pop-up menu are grouped in one loop and share a handler. It
// runs once, from the constructor; a second call would connect each handler twice.
void TForm1::connectHandlers()
{
    for (QAction *item : {ToolButton1, New1})
        connect(item, &QAction::triggered, this, &TForm1::ToolButton1Click);
    for (QAction *item : {ToolButton3, Open1})
        connect(item, &QAction::triggered, this, &TForm1::ToolButton3Click);
    connect(Exit1, &QAction::triggered, this, &TForm1::Exit1Click);
    connect(OpenGame1, &QAction::triggered, this, &TForm1::OpenGame1Click);
    for (QAction *item : {ToolButton10, Toolbar2, Toolbar3})
        connect(item, &QAction::triggered, this, &TForm1::ToolButton10Click);
    for (QAction *item : {ToolButton11, Smallicons1, Smallicons2})
        connect(item, &QAction::triggered, this, &TForm1::ToolButton11Click);
    for (QAction *item : {ToolButton12, Listview2, Listview3})
        connect(item, &QAction::triggered, this, &TForm1::ToolButton12Click);
    for (QAction *item : {ToolButton13, Detailview1, Detailview2})
        connect(item, &QAction::triggered, this, &TForm1::ToolButton13Click);
    // The action itself is passed on as the sender, because ListView1DblClick is told which
    // control asked.
    for (QAction *item : {ToolButton6, Open2})
        connect(item, &QAction::triggered, this, [this, item] { ListView1DblClick(item); });
    // Backspace and Alt+Up are the Up button; Enter is a double-click on the selection.
    connect(GoUp1, &QAction::triggered, this, [this] { ListView1DblClick(ToolButton6); });
    for (auto signal : {&TListView::dblClick, &TListView::enterPressed})
        connect(ListView1, signal, this, [this] { ListView1DblClick(ListView1); });
    // These connections belong to the views' present selection models. Giving a view another model
    // or selection model later would replace the object and silently end them.
    connect(ListView1->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TForm1::ListView1SelectItem);
    connect(TreeView1->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TForm1::TreeView1Change);
    connect(Selectall1, &QAction::triggered, this, &TForm1::Selectall1Click);
    for (QAction *item : {ExtrAll1, Extra1})
        connect(item, &QAction::triggered, this, &TForm1::Extra1Click);
    for (QAction *item : {Ext_to1, Extractto1})
        connect(item, &QAction::triggered, this, &TForm1::Extractto1Click);
    for (QAction *item : {Selectedfiles2, Selectedfiles1})
        connect(item, &QAction::triggered, this, &TForm1::Selectedfiles1Click);
    for (QAction *item : {Fromfolder2, Fromfolder1})
        connect(item, &QAction::triggered, this, &TForm1::Fromfolder1Click);
    for (QAction *item : {FromotherDATfile2, FromotherDATfile1})
        connect(item, &QAction::triggered, this, &TForm1::FromotherDATfile1Click);
    for (QAction *item : {Folder1, NewFolder1})
        connect(item, &QAction::triggered, this, &TForm1::Createnewfolder1Click);

    for (QAction *item : {ToolButton15, About1})
        connect(item, &QAction::triggered, this, &TForm1::ToolButton15Click);
    connect(ToolButton8, &QAction::triggered, this, &TForm1::ToolButton8Click);
    connect(Rename1, &QAction::triggered, this, &TForm1::Rename1Click);
    connect(EditEntry1, &QAction::triggered, this, &TForm1::EditEntry1Click);
    connect(EditWith1, &QAction::triggered, this, &TForm1::EditWith1Click);
    connect(m_editedCopies, &EditedCopies::savedBack, this, [this](const std::string &entry) {
        // The entry may have come back under its name: the tree may gain its folders.
        refreshViews(Refresh::TreeKeepingFolder);
        // Archive paths use backslashes, and only the last part is shown: "text\english\a.msg"
        // gives "a.msg". An entry in the root has no backslash and is shown whole.
        const std::size_t slash = entry.rfind('\\');
        showSummary(QStringLiteral("%1 saved into the archive")
                        .arg(displayText(slash == std::string::npos ? entry : entry.substr(slash + 1))));
    });
    connect(Compact1, &QAction::triggered, this, &TForm1::Compact1Click);
    connect(Reload1, &QAction::triggered, this, &TForm1::Reload1Click);
    // The running check comes first, so the user is not asked about edited copies when the archive
    // could not be closed anyway. The views are emptied by archiveClosed, which answers the
    // session's closed signal.
    connect(Close1, &QAction::triggered, this, [this] {
        if (!m_session->running() && letEditedCopiesGo())
            m_session->close();
    });
    connect(m_session, &ArchiveSession::opened, this, &TForm1::archiveOpened);
    connect(m_session, &ArchiveSession::closed, this, &TForm1::archiveClosed);
    connect(m_session, &ArchiveSession::reread, this, &TForm1::archiveReread);
    connect(m_session, &ArchiveSession::runningChanged, this, [this](bool running) {
        // A summary stays until the next command.
        if (running)
            StatusBar1->clearMessage();
        updateActions();
    });
    connect(Find1, &QAction::triggered, this, &TForm1::Find1Click);
    connect(Compare1, &QAction::triggered, this, &TForm1::Compare1Click);
    connect(Contents1, &QAction::triggered, this, &TForm1::Contents1Click);
    connect(FocusFilter1, &QAction::triggered, this, [this] {
        FilterEdit->setFocus(Qt::ShortcutFocusReason);
        FilterEdit->selectAll();
    });
    connect(FilterEdit, &QLineEdit::textChanged, this, &TForm1::applyFilter);
    for (QAction *item : {byName1, byType1, bySize1})
        connect(item, &QAction::triggered, this, [this, item] {
            // The loop covers three actions, so whatever is neither byName1 nor byType1 is
            // bySize1. An action added to the loop needs its own case here, or it would sort by
            // size.
            const int column = item == byName1 ? FileListModel::NameColumn
                : item == byType1              ? FileListModel::TypeColumn
                                               : FileListModel::RealSizeColumn;
            setSortOrder(column, Qt::AscendingOrder);
        });
    connect(ListView1, &TListView::sortRequested, this, &TForm1::setSortOrder);
    ListView1->setDragSource([this] { return selectionMimeData(); });
    // The target folder is looked up at the moment of the drop, so files go to the folder shown
    // then.
    connect(ListView1, &TListView::filesDropped, this,
        [this](const QList<QUrl> &files) { importDropped(files, CurrentFolderPath()); });
    // Two slots run when the File menu is about to show, in the order of connection: first the
    // enabled states are refreshed, then the recent archives are listed anew.
    connect(File1, &QMenu::aboutToShow, this, &TForm1::PopupMenu1Popup);
    connect(File1, &QMenu::aboutToShow, this, &TForm1::fillRecentMenu);
    connect(PopupMenu1, &QMenu::aboutToShow, this, &TForm1::PopupMenu1Popup);
    connect(Extract1, &QMenu::aboutToShow, this, &TForm1::PopupMenu1Popup);
    connect(PopupMenu2, &QMenu::aboutToShow, this, &TForm1::PopupMenu2Popup);
    connect(ListView1, &TListView::contextMenuRequested, this, &TForm1::showPopupMenu1);
    connect(TreeView1, &QWidget::customContextMenuRequested, this, &TForm1::showPopupMenu2);
}

void TForm1::closeEvent(QCloseEvent *event)
{
    // A run in progress keeps the archive busy: the window stays until it ends.
    if (m_session->running()) {
        event->ignore();
        return;
    }
    if (!letEditedCopiesGo()) {
        event->ignore();
        return;
    }
    // From here on nothing can stop the close, so a close that was refused above does not store a
    // layout.
    saveLayout();
    m_session->close();
    event->accept();
}

// Marks each viewer window with a property and installs this window as its event filter;
// eventFilter later looks for that mark. The polished event is used because a child that has just
// been added may still be under construction, when a cast to its widget type cannot be relied on.
void TForm1::childEvent(QChildEvent *event)
{
    QMainWindow::childEvent(event);
    // The viewer windows are this window's children: Esc closes each of them,
    // once no widget in it took the key (an open drop-down closes first).
    // Dialogs handle Esc themselves, and menus are pop-ups.
    if (event->type() != QEvent::ChildPolished)
        return;
    // Toolbars, labels and other children that are not windows drop out at the window type,
    // dialogs at the cast, and windows that are already marked at the property.
    auto *window = qobject_cast<QWidget *>(event->child());
    if (!window || window->windowType() != Qt::Window || qobject_cast<QDialog *>(window)
        || window->property("closesOnEscape").toBool())
        return;
    window->setProperty("closesOnEscape", true);
    window->installEventFilter(this);
}

// Serves two kinds of watched object: the filter field and the viewer windows marked in
// childEvent. Returning true ends the key's journey; everything else goes on to the base class.
bool TForm1::eventFilter(QObject *watched, QEvent *event)
{
    // Esc in the filter field empties it and gives the keyboard back to the list.
    if (watched == FilterEdit && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        // Clearing a field that holds text emits textChanged, so applyFilter shows the whole
        // folder again and renews the counts; no separate call is needed.
        FilterEdit->clear();
        ListView1->setFocus(Qt::OtherFocusReason);
        return true;
    }
    // A key reaches the viewer window itself only when no widget in it took it.
    if (event->type() == QEvent::KeyPress && watched->property("closesOnEscape").toBool()) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Only a plain Esc closes a viewer; Shift+Esc, for example, passes through.
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
            // The cast holds because childEvent sets the property on widgets only. The window may
            // delete itself when closed, so it is not used after this call.
            static_cast<QWidget *>(watched)->close();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}
