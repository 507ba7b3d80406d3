// The extract commands and the folder picker.

#include "forms/commands/archivecommands.h"
#include "forms/mainform.h"
#include "forms/widgets/displaytext.h"
#include "platform/desktop/tempfolder.h"
#include "platform/desktop/userdialogs.h"

#include <QFile>

std::string TForm1::BrowseForFolder(const QString &title, const QString &startFolder)
{
    return diskPath(m_dialogs.existingFolder(this, title, startFolder));
}

std::string TForm1::RunExtraction(bool askForFolder, bool selectedOnly)
{
    if (!mayRead())
        return {};
    std::string folder;
    if (askForFolder) {
        // The picker starts where the last extraction of this run went.
        folder
            = BrowseForFolder(QStringLiteral("Choose a Folder in which to extract the file(s)."), m_lastExtractFolder);
    } else if (desktop::ensurePrivateFolder(TempFolder)) {
        folder = TempFolder;
    }
    if (folder.empty())
        return {};

    std::vector<std::string> selection;
    if (selectedOnly) {
        selection = selectedItemPaths();
        if (selection.empty())
            return {};
    }
    if (askForFolder)
        m_lastExtractFolder = QFile::decodeName(QByteArray::fromStdString(folder));
    // An empty selection means every file; the result then names no entry.
    const std::optional<DatResult> done = commands::extract(*m_session, selection, folder);
    if (!commandEnded(done, Refresh::Nothing))
        return {};
    // Viewing copies are not news.
    if (askForFolder)
        extractionSummary(folder, *done);
    return selectedOnly ? done->lastPath : std::string();
}

void TForm1::Extractto1Click()
{
    RunExtraction(true, true);
}

void TForm1::Extra1Click()
{
    RunExtraction(true, false);
}
