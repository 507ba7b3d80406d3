// How the main window scales: opens generated archives of 25,000 to 200,000
// records (one folder holding 20,000 files), builds the tree and fills the
// list for the root and for that folder in each view, sorts that folder,
// searches the whole archive with Edit > Find, and prints the times with
// their growth from each size to the next. Runs offscreen.

#include "archive/dat2format.h"
#include "forms/mainform.h"
#include "forms/models/foldertreemodel.h"
#include "platform/desktop/launcher.h"
#include "platform/desktop/userdialogs.h"

#include <QApplication>
#include <QFile>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeView>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int BigFolderFiles = 20000;
const std::string BigFolder = "art\\critters\\";

// Answers only the open dialog, with the archive under test.
class OpenOnly final : public desktop::UserDialogs
{
public:
    QString archive;
    QString openFileName(QWidget *, const QString &, const QString &) override { return archive; }
    QStringList openFileNames(QWidget *, const QString &, const QString &) override { return {}; }
    QString saveFileName(QWidget *, const QString &) override { return {}; }
    QString existingFolder(QWidget *, const QString &, const QString &) override { return {}; }
    QMessageBox::StandardButton message(QWidget *, const desktop::MessageRequest &) override { return QMessageBox::Ok; }
    int exec(QDialog &) override { return 0; }
};

// Starts nothing.
class NoLauncher final : public desktop::Launcher
{
public:
    std::optional<desktop::Command> openUrl(const QString &) override { return std::nullopt; }
    std::optional<desktop::Command> openWithAssociatedProgram(const QString &) override { return std::nullopt; }
    std::optional<desktop::Command> openWithProgram(const QString &, const QString &) override { return std::nullopt; }
};

// A game-like archive sorted by name: the big folder, a few files at the
// root, and the rest spread evenly over one leaf folder per hundred records
// (below a few top folders), so the folders grow with the archive.
std::vector<std::string> recordNames(int total)
{
    std::vector<std::string> names;
    names.reserve(static_cast<std::size_t>(total));
    char name[64];
    for (int i = 0; i < BigFolderFiles; ++i) {
        std::snprintf(name, sizeof name, "HMJMP%05d.FRM", i);
        names.push_back(BigFolder + name);
    }
    constexpr int RootFiles = 20;
    for (int i = 0; i < RootFiles; ++i) {
        std::snprintf(name, sizeof name, "ROOT%02d.TXT", i);
        names.push_back(name);
    }
    const char *tops[] = {"art", "data", "maps", "proto", "scripts", "sound", "text"};
    const int folders = total / 100;
    const int spread = total - BigFolderFiles - RootFiles;
    for (int i = 0; i < spread; ++i) {
        const int folder = i % folders;
        std::snprintf(
            name, sizeof name, "%s\\group%02d\\set%05d\\FILE%05d.DAT", tops[folder % 7], folder / 7 % 40, folder, i);
        names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

void writeArchive(const QString &path, int total)
{
    std::string archive;
    std::string directory;
    const std::vector<std::string> names = recordNames(total);
    for (const std::string &recordName : names) {
        dat2format::DatEntry entry;
        entry.name = recordName;
        entry.realSize = entry.packedSize = 1;
        entry.offset = static_cast<std::uint32_t>(archive.size());
        archive.push_back('x');
        dat2format::appendRecord(directory, entry);
    }
    unsigned char number[4];
    dat2format::writeU32(number, static_cast<std::uint32_t>(names.size()));
    archive.append(reinterpret_cast<const char *>(number), 4);
    archive += directory;
    dat2format::writeU32(number, static_cast<std::uint32_t>(4 + directory.size()));
    archive.append(reinterpret_cast<const char *>(number), 4);
    dat2format::writeU32(number, static_cast<std::uint32_t>(archive.size() + 4));
    archive.append(reinterpret_cast<const char *>(number), 4);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(archive.data(), static_cast<qint64>(archive.size()));
}

// The GUI thread's own processor time: other programs on a shared machine
// do not blur it, and everything the window does runs on that thread.
double threadMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Best of eleven runs, in milliseconds, each until the window has handled
// what the step left behind: the views' delayed layouts and their paints.
double timeOf(const std::function<void()> &step, const std::function<void()> &before = {})
{
    double best = 1e12;
    for (int run = 0; run < 11; ++run) {
        if (before)
            before();
        QApplication::processEvents();
        const double start = threadMilliseconds();
        step();
        QApplication::processEvents();
        QApplication::processEvents();
        best = std::min(best, threadMilliseconds() - start);
    }
    return best;
}

template <typename Part> Part *part(const QObject &owner, const char *name)
{
    auto *found = owner.findChild<Part *>(QString::fromLatin1(name));
    if (!found)
        qFatal("no part named %s", name);
    return found;
}

void trigger(const TForm1 &form, const char *action)
{
    part<QAction>(form, action)->trigger();
}

void selectFolder(TForm1 &form, const std::string &path)
{
    const FolderTreeModel *tree = form.folderTree();
    const FolderTreeModel::Node *node = path.empty() ? tree->root() : tree->find(path);
    part<QTreeView>(form, "TreeView1")
        ->selectionModel()
        ->setCurrentIndex(tree->indexOf(node), QItemSelectionModel::ClearAndSelect);
}

struct ViewMode {
    const char *name;
    const char *action;
};
const ViewMode Modes[] = {{"large icons", "ToolButton10"}, {"small icons", "ToolButton11"}, {"list", "ToolButton12"},
    {"details", "ToolButton13"}};

// Edit > Find with `pattern`, to the shown result count.
void find(const TForm1 &form, const QString &pattern)
{
    auto *window = part<QWidget>(form, "FindForm");
    part<QLineEdit>(*window, "PatternEdit")->setText(pattern);
    part<QPushButton>(*window, "FindButton")->click();
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QTemporaryDir scratch;
    qputenv("TMPDIR", scratch.path().toLocal8Bit());
    const int sizes[] = {25000, 50000, 100000, 200000};

    std::vector<std::string> metrics;
    std::map<std::string, std::vector<double>> times;
    auto record = [&](const std::string &metric, double ms) {
        if (times.find(metric) == times.end())
            metrics.push_back(metric);
        times[metric].push_back(ms);
    };
    bool switchesCheaper = true;
    bool sortsFast = true;
    bool findsFast = true;

    for (const int size : sizes) {
        const QString path = scratch.filePath(QStringLiteral("bench%1.dat").arg(size));
        writeArchive(path, size);
        OpenOnly dialogs;
        dialogs.archive = path;
        NoLauncher launcher;
        TForm1 form(dialogs, launcher);
        form.resize(1280, 800);
        form.show();
        QApplication::processEvents();

        record("open archive, build tree, fill root", timeOf([&] { form.OpenArchive(1); }));
        record("build tree (with root list)", timeOf([&] { form.BuildFolderTree(); }));
        for (const ViewMode &mode : Modes) {
            trigger(form, mode.action);
            selectFolder(form, "");
            record(std::string("fill root, ") + mode.name, timeOf([&] { form.FillFileList(); }));
        }
        for (const ViewMode &mode : Modes) {
            trigger(form, mode.action);
            selectFolder(form, BigFolder);
            const double fill = timeOf([&] { form.FillFileList(); });
            record(std::string("fill 20k folder, ") + mode.name, fill);
            // Switching into this mode from the one before it, with the 20k folder shown.
            const ViewMode &previous = Modes[(&mode - Modes + 3) % 4];
            const double change = timeOf([&] { trigger(form, mode.action); }, [&] { trigger(form, previous.action); });
            record(std::string("switch to ") + mode.name + " (20k folder)", change);
            switchesCheaper = switchesCheaper && change < fill;
            // Sorting the shown folder by name, from the order by size (Arrange Icons).
            const double sort = timeOf([&] { trigger(form, "byName1"); }, [&] { trigger(form, "bySize1"); });
            record(std::string("sort 20k folder by name, ") + mode.name, sort);
            sortsFast = sortsFast && sort < 100;
        }
        trigger(form, "Find1");
        // Every entry, and about one in ten: both grow with the archive.
        const double findAll = timeOf([&] { find(form, QStringLiteral("*")); });
        record("find * in the whole archive", findAll);
        const double findSome = timeOf([&] { find(form, QStringLiteral("*0.*")); });
        record("find *0.* in the whole archive", findSome);
        if (size == 200000)
            findsFast = findAll < 200 && findSome < 200;
        std::printf("measured %d records\n", size);
        std::fflush(stdout);
    }

    std::printf("\n%-40s", "GUI thread ms (best of 11)");
    for (const int size : sizes)
        std::printf("%10d", size);
    std::printf("   growth per doubling\n");
    double worstGrowth = 0;
    for (const std::string &metric : metrics) {
        const std::vector<double> &row = times[metric];
        std::printf("%-40s", metric.c_str());
        for (const double ms : row)
            std::printf("%10.1f", ms);
        std::printf("  ");
        for (std::size_t i = 1; i < row.size(); ++i) {
            const double growth = row[i] / std::max(row[i - 1], 0.05);
            std::printf(" %5.2fx", growth);
            // From a few milliseconds, a stray millisecond reads as growth: only steps from 5 ms count.
            if (row[i - 1] >= 5.0)
                worstGrowth = std::max(worstGrowth, growth);
        }
        std::printf("\n");
    }
    std::printf("\nworst growth per doubling (from 5 ms up): %.2fx (target at most 2.2x)\n", worstGrowth);
    std::printf("switching the view of the 20k folder cheaper than filling it: %s\n", switchesCheaper ? "yes" : "NO");
    std::printf("sorting the 20k folder under 100 ms in every view: %s\n", sortsFast ? "yes" : "NO");
    std::printf("finding in 200,000 entries under 200 ms: %s\n", findsFast ? "yes" : "NO");
    return worstGrowth <= 2.2 && switchesCheaper && sortsFast && findsFast ? 0 : 1;
}
