// The import commands: picked files, or everything below a disk folder, into
// the folder selected in the tree.

#include "forms/commandblocker.h"
#include "forms/displaytext.h"
#include "forms/mainform.h"
#include "platform/desktop/userdialogs.h"
#include "platform/dirwalk.h"

void TForm1::Selectedfiles1Click()
{
    if (!Archive)
        return;
    // Every file, with or without an extension.
    const QStringList chosen = m_dialogs.openFileNames(this, QStringLiteral("Any files (*)"));
    if (chosen.isEmpty())
        return;
    std::vector<std::string> files;
    files.reserve(static_cast<std::size_t>(chosen.size()));
    for (const QString &file : chosen)
        files.push_back(diskPath(file));
    {
        const CommandBlocker blocker(*this, m_engineRunning);
        Archive->ImportFiles(files, "0", CurrentFolderPath());
    }
    // The tree stays, so folders that exist only in it are kept.
    FillFileList();
}

void TForm1::Fromfolder1Click()
{
    if (!Archive)
        return;
    const std::string folder = BrowseForFolder(QStringLiteral("Select import directory:"));
    if (folder.empty())
        return;
    std::vector<std::string> files;
    CollectFiles(folder, files);
    {
        const CommandBlocker blocker(*this, m_engineRunning);
        Archive->ImportFiles(files, folder, CurrentFolderPath());
    }
    BuildFolderTree();
}

void TForm1::CollectFiles(const std::string &folder, std::vector<std::string> &list)
{
    platform::collectFiles(folder, list);
}
