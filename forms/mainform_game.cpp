// File > "Open game folder...": a game install in a window of its own.

#include "forms/dialogs/gameform.h"
#include "forms/mainform.h"
#include "forms/session/archivesession.h"
#include "forms/session/progresshost.h"

void TForm1::OpenGame1Click()
{
    const std::string folder = BrowseForFolder(QStringLiteral("Choose the game's folder:"), QString());
    if (!folder.empty())
        OpenGameFolder(folder);
}

void TForm1::OpenGameFolder(const std::string &folder)
{
    if (TGameForm *game = TGameForm::open(this, m_dialogs, m_session->host(), folder))
        game->show();
}
