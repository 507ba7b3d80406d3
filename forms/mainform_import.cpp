// The import commands: picked files, everything below a disk folder, or every
// entry of another archive, into the folder selected in the tree.

#include "forms/commandblocker.h"
#include "forms/displaytext.h"
#include "forms/mainform.h"
#include "forms/progresshost.h"
#include "platform/desktop/userdialogs.h"
#include "platform/dirwalk.h"

#include <QElapsedTimer>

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
    DatResult done;
    if (runEngineCommand([&] { done = Archive->ImportFiles(files, "0", folder); }, Refresh::List))
        importSummary(folder, done);
}

void TForm1::Fromfolder1Click()
{
    if (!archiveWritable() || m_engineRunning)
        return;
    const std::string source = BrowseForFolder(QStringLiteral("Select import directory:"));
    if (source.empty())
        return;
    std::vector<std::string> files;
    if (!CollectFiles(source, files)) {
        Host->takeSkipped(); // a cancelled run says nothing more
        return;
    }
    const std::string folder = CurrentFolderPath();
    DatResult done;
    if (runEngineCommand([&] { done = Archive->ImportFiles(files, source, folder); }, Refresh::Tree))
        importSummary(folder, done);
}

void TForm1::FromotherDATfile1Click()
{
    if (!archiveWritable() || m_engineRunning)
        return;
    const QString chosen = m_dialogs.openFileName(this, QStringLiteral("Fallout Data File (*.dat)"));
    if (chosen.isEmpty())
        return;
    const std::string other = diskPath(chosen);
    const std::string folder = CurrentFolderPath();
    // The other archive's folders may be new here.
    DatResult done;
    if (runEngineCommand([&] { done = Archive->ImportArchive(other, folder); }, Refresh::TreeKeepingFolder))
        importSummary(folder, done);
}

bool TForm1::CollectFiles(const std::string &folder, std::vector<std::string> &list)
{
    // A walk that takes a while shows the progress window, so that it can be
    // cancelled; a short one shows nothing.
    constexpr qint64 ShowAfterMs = 300;
    constexpr qint64 PumpEveryMs = 50;
    const CommandBlocker blocker(*this, m_engineRunning);
    m_cancelRaised = false;
    QElapsedTimer clock;
    clock.start();
    qint64 lastPump = 0;
    bool shown = false;
    platform::WalkControl control;
    control.keepGoing = [&] {
        if (clock.elapsed() - lastPump >= PumpEveryMs) {
            if (!shown && clock.elapsed() >= ShowAfterMs) {
                Host->beginProgress();
                Host->setCaption("Import file(s)");
                Host->setStatus(folder);
                shown = true;
            }
            Host->processMessages();
            lastPump = clock.elapsed();
        }
        return !m_cancelRaised;
    };
    control.skipped = [this](const std::string &path, const std::string &reason) {
        Host->reportSkipped(path, reason);
    };
    const bool complete = platform::collectFiles(folder, list, control);
    if (shown)
        Host->endProgress();
    return complete;
}
