// The one road of every engine command in the window, and the commands that
// edit the archive: delete, rename, compact, and drag and drop to and from
// other programs.

#include "forms/commands/archivecommands.h"
#include "forms/commands/dragcopies.h"
#include "forms/commands/textfind.h"
#include "forms/dialogs/findform.h"
#include "forms/mainform.h"
#include "forms/models/foldertreemodel.h"
#include "forms/models/namepattern.h"
#include "forms/session/archivesession.h"
#include "forms/viewers/viewerservices.h"
#include "forms/widgets/displaytext.h"
#include "platform/desktop/messageboxes.h"
#include "platform/desktop/tempfolder.h"
#include "platform/desktop/userdialogs.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QMimeData>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTreeView>

namespace {

// How long a summary stays in the status bar when nothing else happens.
constexpr int SummaryMilliseconds = 8000;

// The singular is used for exactly 1: 0 gives "0 files" and 1 gives "1 file". Larger numbers are
// grouped as the user's locale does.
QString countText(std::uint64_t count, const char *one, const char *many)
{
    return QLocale().toString(static_cast<qulonglong>(count)) + QLatin1Char(' ')
        + QLatin1String(count == 1 ? one : many);
}

QString folderText(const std::string &folder)
{
    return folder.empty() ? QStringLiteral("the root") : displayText(folder);
}

// Blames the name the engine reports in refusedName, except when nothing was found, where the old
// path is shown. The text is empty for None, so callers check the refusal first.
QString refusalText(const DatResult &outcome, const std::string &from)
{
    using directoryedit::RenameRefusal;
    const QString name = displayText(outcome.refusedName);
    switch (outcome.refusal) {
    case RenameRefusal::NothingNamed:
        return QStringLiteral("Nothing in the archive is named %1.").arg(displayText(from));
    case RenameRefusal::BadName:
        // A name past the format's length is refused with the bad names.
        if (outcome.refusedName.size() > dat2format::MaxNameLength)
            return QStringLiteral("%1 is longer than the 255 bytes a name may have.").arg(name);
        return QStringLiteral("%1 cannot be stored: a name must not be empty or have an empty, \".\" or \"..\" part.")
            .arg(name);
    case RenameRefusal::NameTooLong:
        return QStringLiteral("%1 is longer than the 255 bytes a name may have.").arg(name);
    case RenameRefusal::NameTaken:
        return QStringLiteral("%1 is already in the archive (the game does not tell upper and lower case apart).")
            .arg(name);
    case RenameRefusal::None:
        break;
    }
    return {};
}

} // namespace

// True means that *done may be read and the archive is still open, not that the command succeeded.
// Errors, refusals and a cancel are still in the result, and the views are refreshed for them too,
// so callers look at those fields afterwards.
bool TForm1::commandEnded(const std::optional<DatResult> &done, Refresh refresh)
{
    if (!done || !m_session->isOpen())
        return false;
    refreshViews(refresh);
    return true;
}

void TForm1::refreshViews(Refresh refresh)
{
    if (refresh == Refresh::Nothing)
        return;
    // After a command the user is where they were: the same items selected
    // and the list scrolled as far, as long as the folder is still shown.
    const std::string folder = CurrentFolderPath();
    // Taken before the switch, because refilling the list loses the selection and the scroll
    // position.
    const TListView::Place place = ListView1->place();
    switch (refresh) {
    case Refresh::Nothing:
        break;
    case Refresh::List:
        FillFileList();
        break;
    case Refresh::Tree:
        BuildFolderTree();
        break;
    // Uses the path read before the rebuild, as the tree's own selection does not outlast it.
    case Refresh::TreeKeepingFolder:
        buildFolderTree(folder);
        break;
    }
    // When the rebuild ends on another folder, for example because the old one is gone, the saved
    // place belongs to a different list and is dropped.
    if (CurrentFolderPath() == folder)
        ListView1->restorePlace(place);
}

void TForm1::archiveReread()
{
    refreshViews(Refresh::TreeKeepingFolder);
    showArchiveState();
    showSummary(QStringLiteral("The archive was changed by another program and has been read again."));
}

// The folder path is put straight before each name, so it has to bring its own trailing separator.
// Selected folders are included as well as files.
std::vector<std::string> TForm1::selectedItemPaths() const
{
    const std::string prefix = CurrentFolderPath();
    std::vector<std::string> items;
    for (const int row : ListView1->selectedRows())
        items.push_back(prefix + ListView1->model()->item(row).name);
    return items;
}

void TForm1::showSummary(const QString &text)
{
    // Over the panels until the next action, or for a few seconds.
    StatusBar1->showMessage(text, SummaryMilliseconds);
}

void TForm1::extractionSummary(const std::string &folder, const DatResult &done)
{
    showSummary(QStringLiteral("Extracted %1 (%2) to %3")
                    .arg(countText(done.done, "file", "files"), sizeText(done.bytes),
                        QFile::decodeName(QByteArray::fromStdString(folder))));
}

// The first part is always shown; the others appear only when their count is above zero. With 3
// done and 1 replaced at the root it reads "Imported 3 files into the root; 1 entry of the same
// name replaced".
void TForm1::importSummary(const std::string &folder, const DatResult &done)
{
    QString text = QStringLiteral("Imported %1 into %2").arg(countText(done.done, "file", "files"), folderText(folder));
    if (done.replaced > 0)
        text += QStringLiteral("; %1 of the same name replaced").arg(countText(done.replaced, "entry", "entries"));
    if (done.unchanged > 0)
        text += QStringLiteral("; %1 unchanged").arg(countText(done.unchanged, "file", "files"));
    if (!done.namedTwice.empty())
        text += QStringLiteral("; %1 given twice, the later file kept")
                    .arg(countText(done.namedTwice.size(), "name", "names"));
    showSummary(text);
}

void TForm1::importDropped(const QList<QUrl> &urls, const std::string &folder)
{
    if (!mayWrite() || urls.isEmpty())
        return;
    const std::optional<DatResult> done = commands::importDropped(*m_session, urls, folder);
    if (commandEnded(done, Refresh::TreeKeepingFolder))
        importSummary(folder, *done);
}

// A drag hands over URLs of real files, so the selection is extracted before the drag starts. A
// null result means there is nothing to drag. m_dragCopies owns the folder after this returns,
// because the receiving program may read the files later; the next drag clears it.
std::unique_ptr<QMimeData> TForm1::selectionMimeData()
{
    if (!mayRead())
        return {};
    const std::vector<std::string> items = selectedItemPaths();
    if (items.empty() || !desktop::ensurePrivateFolder(TempFolder))
        return {};
    // The copies of the drag before are no longer wanted.
    if (m_dragCopies)
        QDir(m_dragCopies->path()).removeRecursively();
    // Emptied before the new extraction, so a failure below does not leave it naming a removed
    // folder.
    m_dragCopies.reset();
    std::optional<commands::DragCopies> copies = commands::dragCopies(*m_session, items, TempFolder);
    if (!copies)
        return {};
    // Taken over before the check for URLs, so that a folder with nothing to drag is also kept and
    // cleared by the next call.
    m_dragCopies = std::move(copies->folder);
    if (copies->urls.isEmpty())
        return {};
    auto dragged = std::make_unique<QMimeData>();
    dragged->setUrls(copies->urls);
    return dragged;
}

void TForm1::ToolButton8Click()
{
    if (!mayWrite())
        return;
    // Collected before the question is asked, so the answer applies to these paths even if the
    // list is refilled meanwhile.
    const std::vector<std::string> items = selectedItemPaths();
    if (items.empty())
        return;
    QStringList shown;
    for (const int row : ListView1->selectedRows())
        shown << ListView1->model()->item(row).caption;
    if (m_dialogs.message(this, desktop::deleteBox(shown)) != QMessageBox::Yes)
        return;
    const std::optional<DatResult> done = commands::deleteItems(*m_session, items);
    if (!commandEnded(done, Refresh::TreeKeepingFolder))
        return;
    // Names that matched nothing get a message box instead of the status bar summary.
    if (!done->unmatched.empty()) {
        QStringList names;
        for (const std::string &name : done->unmatched)
            names << displayText(name);
        m_dialogs.message(this, desktop::nothingDeletedBox(names));
    } else if (!done->error) {
        // Counts selected rows, not entries: one folder holding 40 files is reported as "1 item".
        showSummary(QStringLiteral("Deleted %1").arg(countText(items.size(), "item", "items")));
    }
}

void TForm1::Rename1Click()
{
    if (!mayWrite())
        return;
    const std::vector<int> rows = ListView1->selectedRows();
    if (rows.size() != 1)
        return;
    // Held by value, so a refill of the list while the name dialog is open cannot change what is
    // renamed.
    const FileListItem item = ListView1->model()->item(rows.front());
    const std::optional<std::string> typed = AskNewName(item.caption);
    // The comparison is exact, so changing only upper or lower case still goes on to the rename.
    if (!typed || *typed == item.name)
        return;
    const std::string folder = CurrentFolderPath();
    const std::string from = folder + item.name;
    // AskNewName turns back / and \, so the new path stays in the same folder.
    const std::optional<DatResult> done = commands::rename(*m_session, from, folder + *typed);
    if (!commandEnded(done, Refresh::TreeKeepingFolder))
        return;
    if (done->refusal != directoryedit::RenameRefusal::None) {
        m_dialogs.message(this, desktop::refusedNameBox(refusalText(*done, from)));
        return;
    }
    // Looked up by name after the refresh, since the renamed item may now stand in another row.
    ListView1->selectRow(ListView1->model()->rowOf(*typed));
}

void TForm1::Compact1Click()
{
    if (!mayWrite())
        return;
    const std::optional<DatResult> done = commands::compact(*m_session);
    // The views are refreshed even after an error or a cancel; only the summary is held back. The
    // size shown is read after compacting, so it is the new one.
    if (commandEnded(done, Refresh::TreeKeepingFolder) && !done->error && !done->cancelled)
        showSummary(QStringLiteral("Compacted: %1 given back, the archive is now %2")
                        .arg(sizeText(done->bytes), sizeText(m_session->archive()->ArchiveSize())));
}

void TForm1::Find1Click()
{
    if (!m_findForm) {
        // The form outlives this call and its callbacks read the window's members at each search,
        // so a later change of archive or encoding is followed.
        m_findForm = new TFindForm(
            this,
            [this](const std::string &pattern, const std::string &words) -> std::optional<commands::FoundText> {
                // No value means the archive could not be read; an empty FoundText means the
                // search found nothing.
                if (!mayRead())
                    return std::nullopt;
                commands::FoundText found;
                // Words alone look through every text entry.
                const NamePattern wanted(pattern.empty() && !words.empty() ? "*" : pattern);
                // With words but no pattern, wanted is "*"; with neither it stays empty and the
                // search ends without hits.
                if (wanted.empty())
                    return found;
                if (!words.empty()) {
                    // Decoded as the text viewers decode.
                    const ViewerServices viewers{MsgCodeTable, MsgEncoding, m_dialogs, m_launcher};
                    return commands::findText(*m_session, wanted, words, viewers.startEncoding());
                }
                for (const DatRecord &record : m_session->archive()->Entries())
                    if (wanted.matches(record.EntryName()))
                        found.lines.push_back({std::string(record.EntryName()), 0, {}});
                return found;
            },
            [this](const std::string &name) { ShowEntry(name); },
            [this](const std::string &name, std::uint32_t line) { OpenEntryAt(name, line); });
    }
    m_findForm->show();
    m_findForm->raise();
    m_findForm->activateWindow();
}
