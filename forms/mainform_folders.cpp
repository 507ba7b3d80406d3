// New folders in the tree, the name dialog's checks, and the game's default
// folder set offered for a new archive. Folders made here live only in the
// tree until files are imported into them.

#include "forms/dialogs/dirform.h"
#include "forms/mainform.h"
#include "forms/models/foldertreemodel.h"
#include "forms/widgets/displaytext.h"
#include "platform/desktop/messageboxes.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTreeView>
#include <array>

namespace {

struct DefaultFolder {
    int parent; // the absolute tree index its parent gets, 0 for the root
    const char *name;
};

// Each row's own index is its position, counted from 1.
constexpr std::array<DefaultFolder, 46> DefaultFolders = {{
    {0, "art"},
    {1, "backgrnd"},
    {1, "cuts"},
    {1, "heads"},
    {1, "intrface"},
    {1, "inven"},
    {1, "items"},
    {1, "misc"},
    {1, "scenery"},
    {1, "skilldex"},
    {1, "splash"},
    {1, "tiles"},
    {1, "walls"},
    {0, "data"},
    {0, "maps"},
    {0, "premade"},
    {0, "proto"},
    {17, "CRITTERS"},
    {17, "ITEMS"},
    {17, "MISC"},
    {17, "SCENERY"},
    {17, "TILES"},
    {22, "PATTERNS"},
    {17, "WALLS"},
    {0, "scripts"},
    {0, "sound"},
    {26, "SFX"},
    {26, "Speech"},
    {28, "BOSSS"},
    {28, "ELDER"},
    {28, "HAKU2"},
    {28, "HAKUN"},
    {28, "HRLD2"},
    {28, "LYNET"},
    {28, "MRCUS"},
    {28, "MYRON"},
    {28, "narrator"},
    {28, "POWER"},
    {28, "PRESI"},
    {28, "SULIK"},
    {28, "TNDI2"},
    {0, "text"},
    {42, "english"},
    {43, "cuts"},
    {43, "dialog"},
    {43, "game"},
}};

// A folder name must not contain any of these.
const QString ForbiddenCharacters = QStringLiteral("\\/:*?\"<>|");

} // namespace

void TForm1::Createnewfolder1Click()
{
    AddFolder(m_folderTree->absoluteIndex(selectedNode()), std::string());
}

void TForm1::AddFolder(int parentIndex, std::string name)
{
    while (name.empty()) {
        const auto asked = AskFolderName(QStringLiteral("Input new folder name:"));
        if (!asked)
            return;
        name = *asked;
    }
    const QModelIndex parent = m_folderTree->atAbsoluteIndex(parentIndex);
    if (!parent.isValid())
        return;
    selectNode(m_folderTree->appendFolder(parent, name));
}

std::optional<std::string> TForm1::AskFolderName(const QString &prompt)
{
    // A name the selected folder already has brings the dialog back, as typed.
    const std::optional<QString> typed = askName(prompt, QString(), [this](const QString &name) {
        return m_folderTree->find(CurrentFolderPath() + typedBytes(name) + '\\') != nullptr;
    });
    if (!typed)
        return std::nullopt;
    for (const QChar c : *typed)
        if (ForbiddenCharacters.contains(c))
            return std::nullopt;
    return typedBytes(*typed);
}

std::optional<std::string> TForm1::AskNewName(const QString &current)
{
    const std::optional<QString> typed
        = askName(QStringLiteral("Input new name:"), current, [](const QString &) { return false; });
    if (!typed)
        return std::nullopt;
    return typedBytes(*typed);
}

std::optional<QString> TForm1::askName(
    const QString &prompt, const QString &preset, const std::function<bool(const QString &)> &taken)
{
    TInputDir dialog(this);
    dialog.Label1->setText(prompt);
    if (!preset.isEmpty())
        dialog.Edit1->setText(preset);
    for (;;) {
        // Only OK accepts the dialog; Cancel, Esc and the close box end the question.
        if (m_dialogs.exec(dialog) != QDialog::Accepted)
            return std::nullopt;
        const QString typed = dialog.EnteredName;
        if (typed.contains(QLatin1Char('/')) || typed.contains(QLatin1Char('\\'))) {
            m_dialogs.message(
                this, desktop::refusedNameBox(QStringLiteral("A name cannot contain / or \\. Type the name alone.")));
            continue;
        }
        if (!taken(typed))
            return typed;
    }
}

void TForm1::CreateDefaultFolders()
{
    if (m_dialogs.message(QApplication::activeWindow(), desktop::createDefaultFoldersBox()) != QMessageBox::Yes)
        return;
    TreeView1->setUpdatesEnabled(false);
    for (const DefaultFolder &folder : DefaultFolders)
        AddFolder(folder.parent, folder.name);
    TreeView1->setUpdatesEnabled(true);
    const QModelIndex root = m_folderTree->indexOf(m_folderTree->root());
    TreeView1->expandRecursively(root);
    TreeView1->scrollTo(root, QAbstractItemView::PositionAtTop);
}
