/*
 * Shows the files of a game folder as a tree and a list, under a chosen profile and filter. open()
 * builds the view first and makes the window only if that succeeds. A new profile replaces
 * m_content and resets the filter, and a new filter keeps the content; both end in rebuild, which
 * refills the tree and returns to the top folder. m_listFolder holds the path of the folder in the
 * list, and extraction and opening put it before a row's name to get the full name.
 */
#include "forms/dialogs/gameform.h"

#include "archive/archivepath.h"
#include "forms/models/foldertreemodel.h"
#include "forms/widgets/displaytext.h"
#include "forms/widgets/filelistview.h"
#include "platform/desktop/userdialogs.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// A box with OK as its one button, so there is no answer to return.
void showError(QWidget *parent, desktop::UserDialogs &dialogs, const QString &text)
{
    dialogs.message(parent, {QStringLiteral("Error"), text, QMessageBox::Critical, QMessageBox::Ok, QMessageBox::Ok});
}

} // namespace

// Returns null after telling the user why the folder could not be opened. The caller has to show
// the new window.
TGameForm *TGameForm::open(
    QWidget *owner, desktop::UserDialogs &dialogs, ArchiveHost &host, const std::string &folder, Viewing viewing)
{
    std::string error;
    // No profile is given at first; ProfileBoxChange later passes the one the user picks.
    std::optional<gameview::GameView> view = gameview::GameView::open(folder, std::nullopt, host, error);
    if (!view) {
        showError(owner, dialogs, QStringLiteral("Cannot open folder.\n") + displayText(error));
        return nullptr;
    }
    return new TGameForm(owner, dialogs, host, folder, std::move(*view), std::move(viewing));
}

TGameForm::TGameForm(QWidget *owner, desktop::UserDialogs &dialogs, ArchiveHost &host, std::string folder,
    gameview::GameView view, Viewing viewing)
    : QWidget(owner, Qt::Window),
      m_dialogs(dialogs),
      m_host(host),
      m_viewing(std::move(viewing)),
      m_folder(std::move(folder)),
      m_content(std::move(view)),
      m_tree(new FolderTreeModel(this))
{
    setObjectName(QStringLiteral("GameForm"));
    // The window deletes itself when closed, so a pointer kept from open() is not valid after
    // that.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(900, 600);

    ProfileBox = new QComboBox(this);
    ProfileBox->setObjectName(QStringLiteral("ProfileBox"));
    // Filled in the order of allProfiles(), because ProfileBoxChange uses the box's index to pick
    // from that list.
    for (const gamesources::Profile profile : gamesources::allProfiles())
        ProfileBox->addItem(QString::fromLatin1(gamesources::profileName(profile)));
    FilterBox = new QComboBox(this);
    FilterBox->setObjectName(QStringLiteral("FilterBox"));
    ExtractButton = new QPushButton(QStringLiteral("&Extract..."), this);
    ExtractButton->setObjectName(QStringLiteral("ExtractButton"));
    UnfoundButton = new QPushButton(QStringLiteral("&Will not find..."), this);
    UnfoundButton->setObjectName(QStringLiteral("UnfoundButton"));

    TreeView1 = new QTreeView(this);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    TreeView1->setModel(m_tree);
    ListView1 = new TListView(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setViewStyle(TListView::vsReport);

    auto *bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("&Profile:"), this));
    bar->addWidget(ProfileBox);
    bar->addWidget(new QLabel(QStringLiteral("&Show:"), this));
    bar->addWidget(FilterBox, 1);
    bar->addWidget(ExtractButton);
    bar->addWidget(UnfoundButton);
    auto *splitter = new QSplitter(this);
    splitter->addWidget(TreeView1);
    splitter->addWidget(ListView1);
    splitter->setStretchFactor(1, 3);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(splitter, 1);

    // The profile's value serves as its index, so the enum and allProfiles() must have the same
    // order. This and the two calls below come before the connections; otherwise setting the box
    // could open the folder a second time.
    ProfileBox->setCurrentIndex(static_cast<int>(m_content.view().Profile()));
    fillFilters();
    rebuild();

    connect(ProfileBox, &QComboBox::currentIndexChanged, this, [this] { ProfileBoxChange(); });
    connect(FilterBox, &QComboBox::currentIndexChanged, this, [this] { FilterBoxChange(); });
    connect(ExtractButton, &QPushButton::clicked, this, [this] { ExtractButtonClick(); });
    connect(UnfoundButton, &QPushButton::clicked, this, [this] { UnfoundButtonClick(); });
    // The selection model belongs to the model set above, so setModel has to come before this
    // connection.
    connect(TreeView1->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { TreeView1Change(); });
    for (auto signal : {&TListView::dblClick, &TListView::enterPressed})
        connect(ListView1, signal, this, [this] { ListView1DblClick(); });
    connect(ListView1, &TListView::sortRequested, this,
        [this](int column, Qt::SortOrder order) { ListView1->model()->sortBy(column, order); });
}

void TGameForm::fillFilters()
{
    // Clearing the box and adding its first item both change the current index, which would run
    // FilterBoxChange on a half-filled box.
    const QSignalBlocker quiet(FilterBox);
    FilterBox->clear();
    FilterBox->addItem(QStringLiteral("Every file the game reads"));
    FilterBox->addItem(QStringLiteral("Only overridden files"));
    // The sources follow two fixed entries, so source 0 is at index 2. FilterBoxChange takes the 2
    // off again, and a new fixed entry would have to change both places.
    for (const gamesources::Source &source : m_content.view().Sources())
        FilterBox->addItem(QStringLiteral("What %1 adds").arg(displayText(source.label)));
    // Matches the first entry, which the box selects by itself; with its signals blocked, the
    // filter has to be set here.
    m_content.setFilter(GameContent::Filter::All);
}

void TGameForm::showTitle()
{
    const gameview::GameView &view = m_content.view();
    setWindowTitle(QStringLiteral("%1 - %2%3")
                       .arg(displayText(m_folder), QString::fromLatin1(gamesources::profileName(view.Profile())),
                           view.ProfileGuessed() ? QStringLiteral(" (guessed)") : QString()));
}

// Needed after a change of content or filter, since both decide what the tree holds. The folder on
// show may have no place in the new tree, so the list goes back to the top.
void TGameForm::rebuild()
{
    showTitle();
    m_content.buildTree(*m_tree, m_folder);
    TreeView1->expand(m_tree->indexOf(m_tree->root()));
    showFolder({});
}

// Makes the tree and the list agree on one folder. A path that is not in the tree falls back to
// the root with an empty m_listFolder.
void TGameForm::showFolder(const std::string &path)
{
    const FolderTreeModel::Node *node = m_tree->find(path);
    m_listFolder = node ? node->path : std::string();
    {
        // Without this, moving the current row would call TreeView1Change, which would call back
        // here and fill the list twice.
        const QSignalBlocker quiet(TreeView1->selectionModel());
        TreeView1->setCurrentIndex(m_tree->indexOf(node ? node : m_tree->root()));
    }
    m_content.fillList(*ListView1->model(), m_listFolder);
}

void TGameForm::ProfileBoxChange()
{
    const gamesources::Profile profile
        = gamesources::allProfiles()[static_cast<std::size_t>(ProfileBox->currentIndex())];
    std::string error;
    std::optional<gameview::GameView> view = gameview::GameView::open(m_folder, profile, m_host, error);
    if (!view) {
        showError(this, m_dialogs, QStringLiteral("Cannot open folder.\n") + displayText(error));
        return;
    }
    // The old content is replaced only once the new view is open, so a failure leaves it in use.
    m_content = GameContent(std::move(*view));
    // The sources may differ under the new profile, so the filter list is made again before the
    // tree is built with it.
    fillFilters();
    rebuild();
}

void TGameForm::FilterBoxChange()
{
    const int index = FilterBox->currentIndex();
    if (index <= 0)
        m_content.setFilter(GameContent::Filter::All);
    else if (index == 1)
        m_content.setFilter(GameContent::Filter::Overridden);
    else
        m_content.setFilter(GameContent::Filter::OneSource, static_cast<std::size_t>(index - 2));
    rebuild();
}

void TGameForm::TreeView1Change()
{
    // No node means no current row, and the list stays as it is.
    if (const FolderTreeModel::Node *node = m_tree->nodeOf(TreeView1->currentIndex()))
        showFolder(node->path);
}

std::vector<std::string> TGameForm::selectedItems() const
{
    std::vector<std::string> items;
    for (const int row : ListView1->selectedRows())
        items.push_back(m_listFolder + ListView1->model()->item(row).name);
    // With nothing selected the folder on show stands for its content; at the top that is the
    // empty path.
    if (items.empty())
        items.push_back(m_listFolder);
    return items;
}

void TGameForm::ExtractButtonClick()
{
    const QString chosen = m_dialogs.existingFolder(this, QStringLiteral("Extract to"), QString());
    if (chosen.isEmpty())
        return;
    // Returns one line for each failure, so an empty list means that there is nothing to report.
    const std::vector<std::string> failed = m_content.extract(selectedItems(), diskPath(chosen), m_host);
    if (failed.empty())
        return;
    QString text = QStringLiteral("These files were not extracted:");
    for (const std::string &line : failed)
        text += QLatin1Char('\n') + displayText(line);
    showError(this, m_dialogs, text);
}

void TGameForm::UnfoundButtonClick()
{
    const gameview::GameView &view = m_content.view();
    QString text = view.NotFound().empty() ? QStringLiteral("The game finds every file of this install.")
                                           : QStringLiteral("The game will not find these files:");
    for (const gameview::Unreachable &entry : view.NotFound())
        text += QStringLiteral("\n%1 in %2: %3")
                    .arg(displayText(entry.name), displayText(view.Sources()[entry.source].label),
                        QString::fromStdString(entry.why));
    m_dialogs.message(
        this, {QStringLiteral("Will not find"), text, QMessageBox::Information, QMessageBox::Ok, QMessageBox::Ok});
}

// Acts on the first selected row only: a folder is entered, and a file is extracted to a working
// folder and opened from there.
void TGameForm::ListView1DblClick()
{
    const std::vector<int> rows = ListView1->selectedRows();
    if (rows.empty())
        return;
    const FileListItem &item = ListView1->model()->item(rows.front());
    // Built as a string of its own, because showFolder refills the model that the item comes from.
    const std::string name = m_listFolder + item.name;
    if (item.folder) {
        // Folder paths end with a backslash, so a name can be put straight after them: "art\" and
        // "a.frm" give "art\a.frm".
        showFolder(name + '\\');
        return;
    }
    const std::string folder = m_viewing.copyFolder();
    // With no folder to copy to, nothing is extracted or opened.
    if (folder.empty())
        return;
    const std::vector<std::string> failed = m_content.extract({name}, folder, m_host);
    // The path to open is worked out here and not returned by extract, so both must agree on where
    // below the folder the entry lands.
    const std::optional<std::string> copy = archivepath::diskPathBelow(folder, name);
    // One name was asked for, so the first failure is the one to show. A copy is opened only if
    // extraction reported no failure and the name gives a disk path.
    if (!failed.empty())
        showError(this, m_dialogs, displayText(failed.front()));
    else if (copy)
        m_viewing.open(*copy);
}
