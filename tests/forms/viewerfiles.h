#pragma once
// Small files written for one test.

#include "fakedialogs.h"
#include "fakelauncher.h"
#include "forms/viewers/viewerservices.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QtGlobal>

// Writes `bytes` to `path`, making its folders; false when that fails.
inline bool WriteTestFile(const QString &path, const QByteArray &bytes)
{
    if (!QDir().mkpath(QFileInfo(path).path()))
        return false;
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A .frm file as the viewer reads it: a 62-byte header it skips, the first
// frame's width and height high byte first, eight bytes it skips, the pixels.
inline QByteArray FrmBytes(int width, int height, const QList<quint8> &pixels)
{
    QByteArray bytes(62, '\x01');
    bytes += char((width >> 8) & 0xFF);
    bytes += char(width & 0xFF);
    bytes += char((height >> 8) & 0xFF);
    bytes += char(height & 0xFF);
    bytes += QByteArray(8, '\x02');
    for (quint8 pixel : pixels)
        bytes += char(pixel);
    return bytes;
}

// What a main window lends its viewers, kept by the test instead.
struct TestServices {
    int msgCodeTable = 0;
    crateview::TextEncoding textEncoding = crateview::TextEncoding::Levaja;
    FakeDialogs dialogs;
    FakeLauncher launcher;

    ViewerServices services() { return ViewerServices{msgCodeTable, textEncoding, dialogs, launcher}; }
};
