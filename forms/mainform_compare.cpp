// File > "Compare with...": the compare window, and what it does to the open
// archive: compare it with another archive or a folder, extract its copies
// of the differences, import the other side's.

#include "forms/commands/archivecommands.h"
#include "forms/commands/comparecommands.h"
#include "forms/dialogs/comparewindow.h"
#include "forms/mainform.h"
#include "forms/session/archivesession.h"
#include "platform/desktop/tempfolder.h"

#include <QFile>

// Keeps a single compare window, built on the first click and only brought forward on later ones.
// The window gets three callbacks: one lists the differences, one extracts this archive's copies
// of them, one imports the other side's. Each asks mayRead or mayWrite again when it runs, because
// the window stays open while the archive can change or close. commandEnded then decides whether a
// result may be used. Of the two that return bool, only an import that ended returns true.
void TForm1::Compare1Click()
{
    if (!m_compareForm) {
        m_compareForm = new TCompareForm(
            this, m_dialogs,
            [this](const TCompareForm::Other &other) -> std::optional<commands::Differences> {
                if (!mayRead())
                    return std::nullopt;
                return other.folder ? commands::compareWithFolder(*m_session, other.path)
                                    : commands::compareWithArchive(*m_session, other.path);
            },
            [this](const TCompareForm::Other &, const std::vector<commands::Difference> &items) {
                if (!mayRead())
                    return false;
                const std::string folder = BrowseForFolder(
                    QStringLiteral("Choose a Folder in which to extract the file(s)."), m_lastExtractFolder);
                if (folder.empty())
                    return false;
                m_lastExtractFolder = QFile::decodeName(QByteArray::fromStdString(folder));
                std::vector<std::string> names;
                for (const commands::Difference &item : items)
                    names.push_back(item.name);
                const std::optional<DatResult> done = commands::extract(*m_session, names, folder);
                if (commandEnded(done, Refresh::Nothing))
                    extractionSummary(folder, *done);
                // False even after a good extraction, since nothing in the open archive changed.
                return false;
            },
            [this](const TCompareForm::Other &other, const std::vector<commands::Difference> &items) {
                if (!mayWrite())
                    return false;
                // Stays empty when the private temp folder cannot be made, and commandEnded then
                // turns it into false. Only the import from another archive needs that folder.
                std::optional<DatResult> done;
                if (other.folder)
                    done = commands::importDifferencesFromFolder(*m_session, other.path, items);
                else if (desktop::ensurePrivateFolder(TempFolder))
                    done = commands::importDifferences(*m_session, other.path, items, TempFolder);
                if (!commandEnded(done, Refresh::TreeKeepingFolder))
                    return false;
                importSummary("", *done);
                return true;
            });
    }
    m_compareForm->show();
    m_compareForm->raise();
    m_compareForm->activateWindow();
}
