// The import commands: picked files, or everything below a disk folder, into
// the folder selected in the tree.

#include "forms/displaytext.h"
#include "forms/mainform.h"
#include "platform/desktop/userdialogs.h"
#include "platform/dirwalk.h"

void TForm1::Selectedfiles1Click()
{
    if (!archiveWritable() || m_engineRunning)
        return;
    // Every file, with or without an extension.
    const QStringList chosen = m_dialogs.openFileNames(this, QStringLiteral("Any files (*)"));
    if (chosen.isEmpty())
        return;
    std::vector<std::string> files;
    files.reserve(static_cast<std::size_t>(chosen.size()));
    for (const QString &file : chosen)
        files.push_back(diskPath(file));
    const std::string folder = CurrentFolderPath();
    // The tree stays, so folders that exist only in it are kept.
    if (runEngineCommand([&] { Archive->ImportFiles(files, "0", folder); }, Refresh::List))
        importSummary(folder, Archive->LastImport());
}

void TForm1::Fromfolder1Click()
{
    if (!archiveWritable() || m_engineRunning)
        return;
    const std::string source = BrowseForFolder(QStringLiteral("Select import directory:"));
    if (source.empty())
        return;
    std::vector<std::string> files;
    CollectFiles(source, files);
    const std::string folder = CurrentFolderPath();
    if (runEngineCommand([&] { Archive->ImportFiles(files, source, folder); }, Refresh::Tree))
        importSummary(folder, Archive->LastImport());
}

void TForm1::CollectFiles(const std::string &folder, std::vector<std::string> &list)
{
    platform::collectFiles(folder, list);
}
