// The main window's actions: toolbar buttons, main menu and the two pop-up
// menus, with their captions, hints, shortcuts, pictures and start states.

#include "forms/mainform.h"
#include "forms/widgets/imagelists.h"

#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

// The window owns each action made here, so an action lives as long as the form, whichever menus
// or toolbars show it. A negative image number leaves the action without an icon. The other
// numbers are looked up in imageList1, so an action whose picture comes from another list has to
// set it after this call.
QAction *TForm1::makeAction(const char *name, const QString &caption, int image)
{
    auto *action = new QAction(caption, this);
    action->setObjectName(QString::fromLatin1(name));
    if (image >= 0)
        action->setIcon(imagelists::imageList1(image));
    return action;
}

namespace {

// Makes the actions checkable and ties them together so that checking one unchecks the others.
// Nothing is checked by the call itself; the caller picks the start state. The group belongs to
// the owner, while the actions keep their own parent. It is returned so that a caller can relax
// the exclusion, as the sort actions do.
QActionGroup *radioGroup(QObject *owner, std::initializer_list<QAction *> items)
{
    auto *group = new QActionGroup(owner);
    group->setExclusive(true);
    for (QAction *item : items) {
        item->setCheckable(true);
        group->addAction(item);
    }
    return group;
}

// Shown in a pop-up menu; it acts only while that menu is open, so it never
// competes with the main menu's item of the same key.
void popupShortcut(QAction *item, const QKeySequence &keys)
{
    item->setShortcut(keys);
    // With Qt's default window-wide context, two enabled actions on the same key are ambiguous and
    // neither of them is triggered.
    item->setShortcutContext(Qt::WidgetShortcut);
}

} // namespace

// Has to run before createToolBar, createMainMenu and createPopupMenus, which put the pointers set
// here into their bars and menus. The captions with an ampersand give the letter after it as the
// access key in an open menu; the toolbar's own captions have none.
void TForm1::createActions()
{
    using namespace imagelists;

    ToolButton1 = makeAction("ToolButton1", QStringLiteral("New"), New);
    ToolButton3 = makeAction("ToolButton3", QStringLiteral("Open"), Open);
    ToolButton6 = makeAction("ToolButton6", QStringLiteral("Up"), FolderUp);
    // The default context applies, so Alt+Up works wherever the focus is in the window. Backspace,
    // on GoUp1 below, is held to a narrower context.
    ToolButton6->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Up));
    ToolButton8 = makeAction("ToolButton8", QStringLiteral("Delete"), Delete);
    ToolButton8->setShortcut(QKeySequence::Delete);
    // The key counts only while the focus is in a widget that holds this action, or in one of its
    // children, so Delete is not taken from the rest of the window.
    ToolButton8->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // This one action is shown in the toolbar, the Edit menu and the first pop-up menu, so
    // enabling or disabling it changes all three places at once.
    ToolButton8->setEnabled(false);
    ToolButton10 = makeAction("ToolButton10", QStringLiteral("Large icons"), LargeIcons);
    ToolButton11 = makeAction("ToolButton11", QStringLiteral("Small icons"), SmallIcons);
    ToolButton12 = makeAction("ToolButton12", QStringLiteral("List view"), ListView);
    ToolButton13 = makeAction("ToolButton13", QStringLiteral("Detail view"), DetailView);
    // The view modes exist three times: here for the toolbar, then for the main View menu and for
    // the pop-up's View submenu. Each set has its own group, so checking an item in one leaves the
    // other two as they were. A change of view has to be marked in all three.
    radioGroup(this, {ToolButton10, ToolButton11, ToolButton12, ToolButton13});
    // Large icons is checked in all three sets, so they agree at the start. setChecked emits
    // toggled but not triggered, so a slot on triggered does not run here.
    ToolButton10->setChecked(true);
    ToolButton15 = makeAction("ToolButton15", QStringLiteral("About"), imagelists::About);

    // Separate from ToolButton1 although both show the same picture: this one carries the menu
    // caption and the key.
    New1 = makeAction("New1", QStringLiteral("&New"), New);
    New1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    Open1 = makeAction("Open1", QStringLiteral("&Open..."), Open);
    Open1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    // No image number is passed, so the item has no icon; the same goes for the other calls with
    // two arguments.
    OpenGame1 = makeAction("OpenGame1", QStringLiteral("Open &game folder..."));
    Reload1 = makeAction("Reload1", QStringLiteral("&Reload"));
    Reload1->setShortcut(QKeySequence(Qt::Key_F5));
    // The access key is the m, because Close takes the C in the same menu.
    Compact1 = makeAction("Compact1", QStringLiteral("Co&mpact"));
    Compare1 = makeAction("Compare1", QStringLiteral("Compare &with..."));
    Close1 = makeAction("Close1", QStringLiteral("&Close"));
    Close1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    Exit1 = makeAction("Exit1", QStringLiteral("E&xit"));

    // Ctrl+F belongs to the import from a folder.
    Find1 = makeAction("Find1", QStringLiteral("Find..."));
    Find1->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F));
    FocusFilter1 = makeAction("FocusFilter1", QStringLiteral("&Filter this folder"));
    FocusFilter1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    // Backspace goes up from the tree and the list; in the filter field it is a key of its own.
    GoUp1 = makeAction("GoUp1", QStringLiteral("Up"));
    GoUp1->setShortcut(QKeySequence(Qt::Key_Backspace));
    GoUp1->setShortcutContext(Qt::WidgetWithChildrenShortcut);

    Toolbar2 = makeAction("Toolbar2", QStringLiteral("&Large icons"), LargeIcons);
    Smallicons1 = makeAction("Smallicons1", QStringLiteral("&Small icons"), SmallIcons);
    Listview2 = makeAction("Listview2", QStringLiteral("L&ist view"), ListView);
    Detailview1 = makeAction("Detailview1", QStringLiteral("&Detail view"), DetailView);
    radioGroup(this, {Toolbar2, Smallicons1, Listview2, Detailview1});
    Toolbar2->setChecked(true);

    ExtrAll1 = makeAction("ExtrAll1", QStringLiteral("Extract &all files to ..."));
    ExtrAll1->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_E));
    Ext_to1 = makeAction("Ext_to1", QStringLiteral("Extract selected file(s) to ..."));
    Ext_to1->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_X));

    Selectedfiles2 = makeAction("Selectedfiles2", QStringLiteral("&Selected files"));
    // Window-wide, unlike Selectedfiles1 in the pop-up menu, which shows the same key. The folder
    // and DAT imports and the two extract commands are paired in the same way: a change of key has
    // to be made in both actions of a pair.
    Selectedfiles2->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    Fromfolder2 = makeAction("Fromfolder2", QStringLiteral("From &folder"));
    Fromfolder2->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    // The main menu offers it too, where users look for every import.
    FromotherDATfile2 = makeAction("FromotherDATfile2", QStringLiteral("From other &DAT file"));
    FromotherDATfile2->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));

    Contents1 = makeAction("Contents1", QStringLiteral("&Contents"));
    // The platform's standard help key, which is F1 on Windows.
    Contents1->setShortcut(QKeySequence::HelpContents);
    About1 = makeAction("About1", QStringLiteral("&About..."), imagelists::About);

    Open2 = makeAction("Open2", QStringLiteral("Open"));
    Rename1 = makeAction("Rename1", QStringLiteral("Rename"));
    Rename1->setShortcut(QKeySequence(Qt::Key_F2));
    // Rename1 and EditEntry1 each appear in the Edit menu and in the first pop-up menu as one
    // action. They therefore use this focus-bound context and not popupShortcut, which would tie
    // the key to an open menu.
    Rename1->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    EditEntry1 = makeAction("EditEntry1", QStringLiteral("&Edit"));
    EditEntry1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    EditEntry1->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    EditWith1 = makeAction("EditWith1", QStringLiteral("Edit &with..."));
    Toolbar3 = makeAction("Toolbar3", QStringLiteral("&Large icons"), LargeIcons);
    Smallicons2 = makeAction("Smallicons2", QStringLiteral("&Small icons"), SmallIcons);
    Listview3 = makeAction("Listview3", QStringLiteral("L&ist view"), ListView);
    Detailview2 = makeAction("Detailview2", QStringLiteral("&Detail view"), DetailView);
    radioGroup(this, {Toolbar3, Smallicons2, Listview3, Detailview2});
    Toolbar3->setChecked(true);

    // All three start unchecked. The optional exclusion lets a click on the checked item uncheck
    // it again, which a plain exclusive group would refuse.
    byName1 = makeAction("byName1", QStringLiteral("by &Name"));
    byType1 = makeAction("byType1", QStringLiteral("by &Type"));
    bySize1 = makeAction("bySize1", QStringLiteral("by &Size"));
    // None is checked while the list keeps the directory's order.
    radioGroup(this, {byName1, byType1, bySize1})->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);

    Selectedfiles1 = makeAction("Selectedfiles1", QStringLiteral("&Selected files"));
    popupShortcut(Selectedfiles1, QKeySequence(Qt::CTRL | Qt::Key_S));
    Fromfolder1 = makeAction("Fromfolder1", QStringLiteral("From &folder"));
    popupShortcut(Fromfolder1, QKeySequence(Qt::CTRL | Qt::Key_F));
    FromotherDATfile1 = makeAction("FromotherDATfile1", QStringLiteral("From other &DAT file"));
    popupShortcut(FromotherDATfile1, QKeySequence(Qt::CTRL | Qt::Key_D));

    Extra1 = makeAction("Extra1", QStringLiteral("Extract all files to ..."));
    popupShortcut(Extra1, QKeySequence(Qt::SHIFT | Qt::Key_E));
    Extractto1 = makeAction("Extractto1", QStringLiteral("E&xtract selected file(s) to ..."));
    popupShortcut(Extractto1, QKeySequence(Qt::SHIFT | Qt::Key_X));

    Folder1 = makeAction("Folder1", QStringLiteral("&Folder"), NewFolder);

    // The list's own key: it works while the list has the focus, as well as in the open menu.
    Selectall1 = makeAction("Selectall1", QStringLiteral("Select &all"));
    Selectall1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    Selectall1->setShortcutContext(Qt::WidgetWithChildrenShortcut);

    NewFolder1 = makeAction("NewFolder1", QStringLiteral("&New Folder"));
    // makeAction reads imageList1 only, so the picture from imageList2 is set here.
    NewFolder1->setIcon(imagelists::imageList2(imagelists::ClosedFolder));
}

// Adds the actions in the order they appear, so createActions must have run. The gap and the
// separators are named too, filling the numbers between the buttons' names; addWidget and
// addSeparator return the action that receives the name.
void TForm1::createToolBar()
{
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(false);
    ToolBar1->setFloatable(false);
    ToolBar1->setIconSize(QSize(16, 16));
    // The captions still reach the user as tool tips, since an action without a tip of its own
    // uses its text.
    ToolBar1->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // Without this a right click would reach the main window's built-in menu, where the toolbar
    // can be hidden.
    ToolBar1->setContextMenuPolicy(Qt::PreventContextMenu);
    addToolBar(Qt::TopToolBarArea, ToolBar1);

    // Adding the widget hands it to the toolbar, which deletes it.
    auto *leadingGap = new QWidget(ToolBar1);
    leadingGap->setFixedWidth(8);
    ToolBar1->addWidget(leadingGap)->setObjectName(QStringLiteral("ToolButton2"));
    ToolBar1->addAction(ToolButton1);
    ToolBar1->addAction(ToolButton3);
    ToolBar1->addSeparator()->setObjectName(QStringLiteral("ToolButton5"));
    ToolBar1->addAction(ToolButton6);
    ToolBar1->addSeparator()->setObjectName(QStringLiteral("ToolButton7"));
    ToolBar1->addAction(ToolButton8);
    ToolBar1->addSeparator()->setObjectName(QStringLiteral("ToolButton9"));
    ToolBar1->addAction(ToolButton10);
    ToolBar1->addAction(ToolButton11);
    ToolBar1->addAction(ToolButton12);
    ToolBar1->addAction(ToolButton13);
    ToolBar1->addSeparator()->setObjectName(QStringLiteral("ToolButton14"));
    ToolBar1->addAction(ToolButton15);
}

// Fills the bar from left to right and each menu from top to bottom, so the order of the calls is
// the order on screen. menuBar() creates the bar on its first call.
void TForm1::createMainMenu()
{
    QMenuBar *MainMenu1 = menuBar();
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));

    File1 = MainMenu1->addMenu(QStringLiteral("&File"));
    File1->setObjectName(QStringLiteral("File1"));
    File1->addAction(New1);
    File1->addAction(Open1);
    File1->addAction(OpenGame1);
    // The submenu is created between two addAction calls to get its place under the game folder
    // item. It is left empty here.
    Recent1 = File1->addMenu(QStringLiteral("&Recent archives"));
    Recent1->setObjectName(QStringLiteral("Recent1"));
    File1->addAction(Reload1);
    File1->addAction(Compact1);
    File1->addAction(Compare1);
    File1->addAction(Close1);
    File1->addSeparator()->setObjectName(QStringLiteral("N2"));
    File1->addAction(Exit1);

    Edit1 = MainMenu1->addMenu(QStringLiteral("&Edit"));
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->addActions({Find1, FocusFilter1});
    Edit1->addSeparator();
    // The toolbar's Delete action itself, not a copy, so its enabled state and key are the same
    // here.
    Edit1->addActions({ToolButton8, Rename1});
    Edit1->addSeparator();
    Edit1->addActions({EditEntry1, EditWith1});

    View1 = MainMenu1->addMenu(QStringLiteral("&View"));
    View1->setObjectName(QStringLiteral("View1"));
    View1->addActions({Toolbar2, Smallicons1, Listview2, Detailview1});

    Extract1 = MainMenu1->addMenu(QStringLiteral("&Extract"));
    Extract1->setObjectName(QStringLiteral("Extract1"));
    Extract1->addActions({ExtrAll1, Ext_to1});

    Import1 = MainMenu1->addMenu(QStringLiteral("&Import"));
    Import1->setObjectName(QStringLiteral("Import1"));
    Import1->addActions({Selectedfiles2, Fromfolder2, FromotherDATfile2});

    Help1 = MainMenu1->addMenu(QStringLiteral("&Help"));
    Help1->setObjectName(QStringLiteral("Help1"));
    Help1->addActions({Contents1, About1});
}

// The pop-up menus belong to the window and are built once. The first one mixes shared actions,
// such as Delete and Rename, with actions of its own for views, imports and extraction, whose
// checks or keys must stay apart from the main menu's.
void TForm1::createPopupMenus()
{
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu1->addAction(Open2);
    // Marks Open as the default, which styles usually draw in bold. It does not connect a double
    // click to the action.
    PopupMenu1->setDefaultAction(Open2);
    PopupMenu1->addActions({EditEntry1, EditWith1});
    PopupMenu1->addAction(Rename1);
    PopupMenu1->addAction(ToolButton8);
    PopupMenu1->addSeparator()->setObjectName(QStringLiteral("N1"));
    View2 = PopupMenu1->addMenu(QStringLiteral("&View"));
    View2->setObjectName(QStringLiteral("View2"));
    View2->addActions({Toolbar3, Smallicons2, Listview3, Detailview2});
    PopupMenu1->addSeparator()->setObjectName(QStringLiteral("N3"));
    ArrangeIcons1 = PopupMenu1->addMenu(QStringLiteral("Arrange &Icons"));
    ArrangeIcons1->setObjectName(QStringLiteral("ArrangeIcons1"));
    ArrangeIcons1->addActions({byName1, byType1, bySize1});
    PopupMenu1->addSeparator()->setObjectName(QStringLiteral("N4"));
    Importfiles1 = PopupMenu1->addMenu(QStringLiteral("I&mport file(s)"));
    Importfiles1->setObjectName(QStringLiteral("Importfiles1"));
    Importfiles1->addActions({Selectedfiles1, Fromfolder1, FromotherDATfile1});
    PopupMenu1->addSeparator()->setObjectName(QStringLiteral("N7"));
    PopupMenu1->addActions({Extra1, Extractto1});
    PopupMenu1->addSeparator()->setObjectName(QStringLiteral("N6"));
    New2 = PopupMenu1->addMenu(QStringLiteral("&New"));
    New2->setObjectName(QStringLiteral("New2"));
    New2->addAction(Folder1);
    PopupMenu1->addSeparator()->setObjectName(QStringLiteral("N5"));
    PopupMenu1->addAction(Selectall1);

    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    PopupMenu2->addAction(NewFolder1);
}
