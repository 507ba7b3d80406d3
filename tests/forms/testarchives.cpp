#include "testarchives.h"

#include "archivebuilder.h"
#include "fakedialogs.h"
#include "forms/dialogs/extract.h"
#include "forms/mainform.h"
#include "forms/models/foldertreemodel.h"
#include "forms/session/archivesession.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStatusBar>
#include <QTreeView>
#include <QtTest>

void writeArchive(const QString &path, const std::vector<TestRecord> &records)
{
    testsupport::ArchiveBuilder builder;
    for (const TestRecord &record : records) {
        if (record.packed)
            builder.compressed(record.name, record.body);
        else
            builder.stored(record.name, record.body);
    }
    builder.writeTo(QFile::encodeName(path).toStdString());
}

std::vector<TestRecord> namedRecords(const std::vector<std::string> &names)
{
    std::vector<TestRecord> records;
    for (const std::string &name : names)
        records.push_back({name});
    return records;
}

bool openInWindow(TForm1 &form, FakeDialogs &dialogs, const QString &path)
{
    dialogs.openFileAnswers.push_back(path);
    form.OpenArchive(1);
    return form.session().isOpen();
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(content);
}

QStringList listCaptions(const TForm1 &form)
{
    QStringList captions;
    const FileListModel *items = listView(form)->model();
    for (int row = 0; row < items->count(); ++row)
        captions << items->item(row).caption;
    return captions;
}

QStringList treePaths(const TForm1 &form)
{
    QStringList paths;
    const FolderTreeModel *tree = form.folderTree();
    for (int index = 1;; ++index) {
        const FolderTreeModel::Node *node = tree->nodeOf(tree->atAbsoluteIndex(index));
        if (!node)
            break;
        QString path = node->caption;
        for (const FolderTreeModel::Node *up = node->parent; up && up->parent; up = up->parent)
            path = up->caption + QLatin1Char('/') + path;
        paths << path;
    }
    return paths;
}

QStringList folderPaths(const TForm1 &form)
{
    QStringList paths;
    for (const std::string &path : form.folderTree()->folderPaths())
        paths << QString::fromStdString(path);
    return paths;
}

void selectFolder(TForm1 &form, const std::string &path)
{
    const FolderTreeModel *tree = form.folderTree();
    const FolderTreeModel::Node *node = path.empty() ? tree->root() : tree->find(path);
    treeView(form)->selectionModel()->setCurrentIndex(tree->indexOf(node), QItemSelectionModel::ClearAndSelect);
}

void selectItems(TForm1 &form, const QStringList &captions)
{
    const FileListModel *items = listView(form)->model();
    QItemSelection chosen;
    for (int row = 0; row < items->count(); ++row)
        if (captions.contains(items->item(row).caption))
            chosen.select(items->index(row, 0), items->index(row, FileListModel::ColumnCount - 1));
    listView(form)->selectionModel()->select(chosen, QItemSelectionModel::ClearAndSelect);
}

QString panel(const TForm1 &form, int index)
{
    return form.findChild<QLabel *>(QStringLiteral("Panel%1").arg(index))->text();
}

namespace {

template <typename Part> Part *part(const TForm1 &form, const char *name)
{
    auto *found = form.findChild<Part *>(QString::fromLatin1(name));
    if (!found)
        qFatal("the window has no part named %s", name);
    return found;
}

} // namespace

QAction *action(const TForm1 &form, const char *name)
{
    return part<QAction>(form, name);
}

QMenu *menu(const TForm1 &form, const char *name)
{
    return part<QMenu>(form, name);
}

TListView *listView(const TForm1 &form)
{
    return part<TListView>(form, "ListView1");
}

QTreeView *treeView(const TForm1 &form)
{
    return part<QTreeView>(form, "TreeView1");
}

QLineEdit *filterEdit(const TForm1 &form)
{
    return part<QLineEdit>(form, "FilterEdit");
}

TExtractForm *progressDialog(const TForm1 &form)
{
    return form.findChild<TExtractForm *>();
}

QString statusMessage(const TForm1 &form)
{
    return form.statusBar()->currentMessage();
}
