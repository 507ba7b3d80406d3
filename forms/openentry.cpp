#include "forms/openentry.h"

#include "forms/frmfrm.h"
#include "forms/msgfrm.h"
#include "platform/desktop/launcher.h"

#include <QFile>
#include <algorithm>

void OpenExtractedFile(QWidget *owner, const std::string &path, int &msgCodeTable, desktop::Launcher &launcher)
{
    std::string low = path;
    std::transform(low.begin(), low.end(), low.begin(),
        [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
    if (low.find(".frm") != std::string::npos) {
        OpenFrmViewer(owner, path);
        return;
    }
    if (low.find(".msg") != std::string::npos) {
        new TfrmMsg(owner, path, msgCodeTable);
        return;
    }
    // Whether a program started is not reported: a failure ends the command quietly.
    launcher.openWithAssociatedProgram(QFile::decodeName(QByteArray::fromStdString(path)));
}
