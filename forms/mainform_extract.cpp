// The extract commands and the folder picker.

#include "forms/commandblocker.h"
#include "forms/displaytext.h"
#include "forms/mainform.h"
#include "forms/progresshost.h"
#include "platform/desktop/messageboxes.h"
#include "platform/desktop/tempfolder.h"
#include "platform/desktop/userdialogs.h"

std::string TForm1::BrowseForFolder(const QString &title)
{
    return diskPath(m_dialogs.existingFolder(this, title));
}

std::string TForm1::RunExtraction(bool askForFolder, bool selectedOnly)
{
    if (!Archive)
        return {};
    std::vector<std::string> selection;
    std::string folder;
    if (askForFolder)
        folder = BrowseForFolder(QStringLiteral("Choose a Folder in which to extract the file(s)."));
    else if (desktop::ensurePrivateFolder(TempFolder))
        folder = TempFolder;
    if (folder.empty())
        return {};

    std::string result;
    if (!selectedOnly) {
        const CommandBlocker blocker(*this, m_engineRunning);
        Archive->ExtractFiles(&selection, folder);
    } else {
        const std::string prefix = CurrentFolderPath();
        for (const int row : ListView1->selectedRows())
            selection.push_back(prefix + ListView1->model()->item(row).name);
        if (selection.empty())
            return {};
        const CommandBlocker blocker(*this, m_engineRunning);
        result = Archive->ExtractFiles(&selection, folder);
    }
    if (Archive->ErrorPending())
        Archive->ShowError();
    showSkipped();
    return result;
}

void TForm1::showSkipped()
{
    if (const std::vector<std::string> skipped = Host->takeSkipped(); !skipped.empty()) {
        QStringList names;
        for (const std::string &name : skipped)
            names << displayText(name);
        m_dialogs.message(this, desktop::skippedEntriesBox(names));
    }
}

void TForm1::Extractto1Click()
{
    RunExtraction(true, true);
}

void TForm1::Extra1Click()
{
    RunExtraction(true, false);
}
