#pragma once
// Small archives with records in exactly the order a test needs, written by
// the engine tests' ArchiveBuilder, and the helpers to open them in a main
// window and read what it shows.

#include <QByteArray>
#include <QString>
#include <string>
#include <vector>

class FakeDialogs;
class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QTreeView;
class TExtractForm;
class TForm1;
class TListView;

struct TestRecord {
    std::string name;
    std::string body = "x";
    // Stored as a zlib stream instead of as is.
    bool packed = false;
};

// Writes the archive at `path` with the records in the given order.
void writeArchive(const QString &path, const std::vector<TestRecord> &records);
// Records named `names`, each with a one-byte body.
std::vector<TestRecord> namedRecords(const std::vector<std::string> &names);

// Opens `path` through the File > Open command; true when it opened.
bool openInWindow(TForm1 &form, FakeDialogs &dialogs, const QString &path);

QByteArray fileBytes(const QString &path);
// Writes the file, with the folders above it.
void writeFile(const QString &path, const QByteArray &content);

// What the list shows: the captions, first to last.
QStringList listCaptions(const TForm1 &form);
// The tree as "caption/caption/..." paths below the root, in display order.
QStringList treePaths(const TForm1 &form);
// The folder paths parallel to the tree, archive style.
QStringList folderPaths(const TForm1 &form);
// Selects the tree node of the folder path (the root for "").
void selectFolder(TForm1 &form, const std::string &path);
// Selects the list items with these captions (and no others).
void selectItems(TForm1 &form, const QStringList &captions);
QString panel(const TForm1 &form, int index);

// The window's parts, found by the names the window gives them.
QAction *action(const TForm1 &form, const char *name);
QMenu *menu(const TForm1 &form, const char *name);
TListView *listView(const TForm1 &form);
QTreeView *treeView(const TForm1 &form);
QLineEdit *filterEdit(const TForm1 &form);
// The progress dialog of the running extraction or import; none between runs.
TExtractForm *progressDialog(const TForm1 &form);
// The summary over the status bar's panels; empty when none is shown.
QString statusMessage(const TForm1 &form);
