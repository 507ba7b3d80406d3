// The main window's own dialogs: the startup dialog on the first paint, the
// About box, and opening entries in their viewers (at a line found by Find).

#include "forms/commands/archivecommands.h"
#include "forms/dialogs/aboutfrm.h"
#include "forms/dialogs/helpwindow.h"
#include "forms/dialogs/startup.h"
#include "forms/mainform.h"
#include "forms/session/archivesession.h"
#include "forms/viewers/openentry.h"
#include "platform/desktop/tempfolder.h"
#include "platform/desktop/userdialogs.h"

#include <QTimer>

void TForm1::paintEvent(QPaintEvent *event)
{
    QMainWindow::paintEvent(event);
    FormPaint();
}

void TForm1::FormPaint()
{
    if (StartupShown)
        return;
    // Set before the dialog opens, so the paints while it is open do not open it again.
    StartupShown = true;
    // The modal dialog runs once the paint has finished, not inside it.
    QTimer::singleShot(0, this, [this] {
        auto *startup = new TStartupForm(this, [this](int openExisting) { OpenArchive(openExisting); });
        m_dialogs.exec(*startup);
    });
}

void TForm1::Contents1Click()
{
    if (!m_help)
        m_help = new HelpWindow(this);
    m_help->show();
    m_help->raise();
    m_help->activateWindow();
}

void TForm1::ToolButton15Click()
{
    m_dialogs.exec(*About);
}

void TForm1::OpenEntryAt(const std::string &name, std::uint32_t line)
{
    if (!mayRead() || !desktop::ensurePrivateFolder(TempFolder))
        return;
    const std::optional<DatResult> done = commands::extract(*m_session, {name}, TempFolder);
    if (!commandEnded(done, Refresh::Nothing) || done->lastPath.empty())
        return;
    ViewerServices services{MsgCodeTable, MsgEncoding, m_dialogs, m_launcher};
    LendArchivePalettes(services, *m_session, TempFolder);
    OpenExtractedFile(this, done->lastPath, services, line);
}

void TForm1::OpenSelectedEntries()
{
    const std::string path = RunExtraction(false, true);
    if (!path.empty()) {
        ViewerServices services{MsgCodeTable, MsgEncoding, m_dialogs, m_launcher};
        LendArchivePalettes(services, *m_session, TempFolder);
        OpenExtractedFile(this, path, services);
    }
}
