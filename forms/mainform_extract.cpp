// The extract commands and the folder picker.

#include "forms/displaytext.h"
#include "forms/mainform.h"
#include "platform/desktop/tempfolder.h"
#include "platform/desktop/userdialogs.h"

#include <QFile>

std::string TForm1::BrowseForFolder(const QString &title)
{
    return diskPath(m_dialogs.existingFolder(this, title, QString()));
}

std::string TForm1::RunExtraction(bool askForFolder, bool selectedOnly)
{
    if (!Archive || m_engineRunning)
        return {};
    std::string folder;
    if (askForFolder) {
        // The picker starts where the last extraction of this run went.
        const QString chosen = m_dialogs.existingFolder(
            this, QStringLiteral("Choose a Folder in which to extract the file(s)."), m_lastExtractFolder);
        folder = diskPath(chosen);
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
    DatResult done;
    // An empty selection means every file; the result then names no entry.
    if (!runEngineCommand([&] { done = Archive->ExtractFiles(selection, folder); }, Refresh::Nothing))
        return {};
    // Viewing copies are not news.
    if (askForFolder)
        extractionSummary(folder, done);
    return selectedOnly ? done.lastPath : std::string();
}

void TForm1::Extractto1Click()
{
    RunExtraction(true, true);
}

void TForm1::Extra1Click()
{
    RunExtraction(true, false);
}
