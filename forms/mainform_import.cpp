// The import commands: picked files, everything below a disk folder, or every
// entry of another archive, into the folder selected in the tree.

#include "forms/commands/archivecommands.h"
#include "forms/mainform.h"
#include "forms/session/archivesession.h"
#include "forms/widgets/displaytext.h"
#include "platform/desktop/userdialogs.h"

#include <QFile>
#include <QFileInfo>

QString TForm1::importPickerStart() const
{
    if (!m_lastImportFolder.isEmpty())
        return m_lastImportFolder;
    if (!m_lastExtractFolder.isEmpty())
        return m_lastExtractFolder;
    // Mod files often lie beside the archive they go into.
    return QFileInfo(QFile::decodeName(QByteArray::fromStdString(m_session->archive()->FileName()))).absolutePath();
}

void TForm1::Selectedfiles1Click()
{
    if (!mayWrite())
        return;
    // Every file, with or without an extension.
    const QStringList chosen = m_dialogs.openFileNames(this, QStringLiteral("Any files (*)"), importPickerStart());
    if (chosen.isEmpty())
        return;
    m_lastImportFolder = QFileInfo(chosen.front()).absolutePath();
    std::vector<std::string> files;
    files.reserve(static_cast<std::size_t>(chosen.size()));
    for (const QString &file : chosen)
        files.push_back(diskPath(file));
    const std::string folder = CurrentFolderPath();
    // The tree stays, so folders that exist only in it are kept.
    const std::optional<DatResult> done = commands::importFiles(*m_session, files, "0", folder);
    if (commandEnded(done, Refresh::List))
        importSummary(folder, *done);
}

void TForm1::Fromfolder1Click()
{
    if (!mayWrite())
        return;
    const std::string source = BrowseForFolder(QStringLiteral("Select import directory:"), importPickerStart());
    if (source.empty())
        return;
    m_lastImportFolder = QFile::decodeName(QByteArray::fromStdString(source));
    std::vector<std::string> files;
    if (!m_session->collectFiles(source, files))
        return;
    const std::string folder = CurrentFolderPath();
    const std::optional<DatResult> done = commands::importFiles(*m_session, files, source, folder);
    if (commandEnded(done, Refresh::Tree))
        importSummary(folder, *done);
}

void TForm1::FromotherDATfile1Click()
{
    if (!mayWrite())
        return;
    const QString chosen
        = m_dialogs.openFileName(this, QStringLiteral("Fallout Data File (*.dat)"), importPickerStart());
    if (chosen.isEmpty())
        return;
    m_lastImportFolder = QFileInfo(chosen).absolutePath();
    const std::string other = diskPath(chosen);
    const std::string folder = CurrentFolderPath();
    // The other archive's folders may be new here.
    const std::optional<DatResult> done = commands::importArchive(*m_session, other, folder);
    if (commandEnded(done, Refresh::TreeKeepingFolder))
        importSummary(folder, *done);
}
