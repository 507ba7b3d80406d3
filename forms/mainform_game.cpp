// File > "Open game folder...": a game install in a window of its own.

#include "forms/dialogs/gameform.h"
#include "forms/mainform.h"
#include "forms/session/archivesession.h"
#include "forms/session/progresshost.h"
#include "forms/viewers/openentry.h"
#include "platform/desktop/tempfolder.h"

// Picks a game folder and opens it in a TGameForm, which shares this window's dialogs and session
// host. OpenGameFolder takes the path separately, so it works without the picker.
void TForm1::OpenGame1Click()
{
    const std::string folder = BrowseForFolder(QStringLiteral("Choose the game's folder:"), QString());
    if (!folder.empty())
        OpenGameFolder(folder);
}

void TForm1::OpenGameFolder(const std::string &folder)
{
    // Both callbacks use this window, so it must outlive them. An empty path tells the game window
    // that no temp folder could be made.
    TGameForm::Viewing viewing{[this] { return desktop::ensurePrivateFolder(TempFolder) ? TempFolder : std::string(); },
        [this](const std::string &path) {
            const ViewerServices services{MsgCodeTable, MsgEncoding, m_dialogs, m_launcher};
            OpenExtractedFile(this, path, services);
        }};
    // open can return null, and then no window is shown.
    if (TGameForm *game = TGameForm::open(this, m_dialogs, m_session->host(), folder, std::move(viewing)))
        game->show();
}
