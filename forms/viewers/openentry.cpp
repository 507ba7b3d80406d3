/*
 * Picks a window for an extracted file through a chain of name tests in which the first match
 * wins, and connects viewers to the open archive. Both halves meet in ViewerServices:
 * LendArchivePalettes fills its two callbacks, and OpenExtractedFile passes the struct on to
 * viewers, so the lending has to come before the opening.
 */
#include "forms/viewers/openentry.h"

#include "forms/commands/archivecommands.h"
#include "forms/session/archivesession.h"
#include "forms/viewers/frmfrm.h"
#include "forms/viewers/msgfrm.h"
#include "forms/viewers/palfrm.h"
#include "forms/viewers/profrm.h"
#include "forms/viewers/textfrm.h"
#include "platform/desktop/launcher.h"
#include "platform/desktop/tempfolder.h"
#include "platform/filecontent.h"
#include "viewers/frmimage.h"
#include "viewers/textsearch.h"

#include <QFile>
#include <QPointer>
#include <algorithm>

namespace {

// Without a slash, find_last_of gives npos, and npos + 1 wraps to 0, so the whole string is kept.
// Only A to Z change, whatever the locale: "/tmp/A.frm/HERO.PAL" becomes "hero.pal".
std::string LowerFileName(const std::string &path)
{
    std::string low = path.substr(path.find_last_of('/') + 1);
    std::transform(low.begin(), low.end(), low.begin(),
        [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
    return low;
}

} // namespace

void OpenExtractedFile(QWidget *owner, const std::string &path, const ViewerServices &services, std::uint32_t line)
{
    const std::string low = LowerFileName(path);
    if (low.find(".frm") != std::string::npos || crateview::FrmImage::directionOfName(low)) {
        OpenFrmViewer(owner, path, services);
        return;
    }
    if (low.find(".msg") != std::string::npos) {
        auto *viewer = new TfrmMsg(owner, path, services);
        if (line > 0)
            viewer->GoToLine(line);
        return;
    }
    if (low.ends_with(".pal")) {
        // The pointer can be dropped: the constructor shows the window, which deletes itself when
        // closed.
        new TPalForm(owner, path);
        return;
    }
    if (low.ends_with(".pro")) {
        new TProForm(owner, path);
        return;
    }
    // A text type short-circuits the test below and never reaches the launcher. A program that
    // does start is not told the line.
    const bool text = crateview::isTextName(low);
    // A program that is missing, or does not start, leaves the file to the text window.
    if (text || !services.launcher.openWithAssociatedProgram(QFile::decodeName(QByteArray::fromStdString(path)))) {
        auto *viewer = new TTextForm(owner, path, services);
        if (line > 0)
            viewer->GoToLine(line);
    }
}

void LendArchivePalettes(ViewerServices &services, ArchiveSession &session, const std::string &tempFolder)
{
    // The callbacks may be copied into windows that outlive the session; the QPointer then turns
    // null and they answer with nothing.
    const QPointer<ArchiveSession> lender(&session);
    services.archivePalettes = [lender] {
        std::vector<std::string> names;
        if (!lender || !lender->isOpen() || lender->running())
            return names;
        for (const DatRecord &record : lender->archive()->Entries()) {
            std::string low(record.EntryName());
            std::transform(low.begin(), low.end(), low.begin(),
                [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
            // The lower-cased copy serves only this test; the entry's own spelling is returned.
            if (low.ends_with(".pal"))
                names.emplace_back(record.EntryName());
        }
        return names;
    };
    services.readArchiveEntry = [lender, tempFolder](const std::string &name) -> std::optional<std::string> {
        if (!lender || !lender->isOpen() || lender->running() || !desktop::ensurePrivateFolder(tempFolder))
            return std::nullopt;
        // No result, an error and an empty path all count as unreadable.
        const std::optional<DatResult> copied = commands::extract(*lender, {name}, tempFolder);
        if (!copied || copied->error || copied->lastPath.empty())
            return std::nullopt;
        return platform::readWholeFile(copied->lastPath);
    };
}
