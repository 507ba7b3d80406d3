#include "platform/desktop/launcher.h"

#include <QMimeDatabase>
#include <QProcess>
#include <QUrl>

namespace desktop {
namespace {

// xdg-mime answers at once; a hung one must not freeze the window for long.
constexpr int QueryTimeoutMs = 5000;

QString QueryDefaultApplication(const QString &mimeType)
{
    QProcess query;
    query.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), mimeType});
    if (!query.waitForFinished(QueryTimeoutMs) || query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0)
        return {};
    return QString::fromUtf8(query.readAllStandardOutput()).section(u'\n', 0, 0).trimmed();
}

bool StartDetached(const QString &program, const QStringList &arguments)
{
    return QProcess::startDetached(program, arguments);
}

} // namespace

XdgLauncher::XdgLauncher() : XdgLauncher(System{QueryDefaultApplication, StartDetached, XdgDataDirs()}) { }

XdgLauncher::XdgLauncher(System system) : m_system(std::move(system)) { }

std::optional<Command> XdgLauncher::associatedCommand(const QString &mimeType, const QString &target) const
{
    // Without a MIME database every type is unknown: there is nothing to ask.
    if (mimeType.isEmpty())
        return std::nullopt;
    const QString desktopId = m_system.defaultApplication(mimeType);
    if (desktopId.isEmpty())
        return std::nullopt;
    const QString file = FindDesktopFile(desktopId, m_system.dataDirs);
    if (file.isEmpty())
        return std::nullopt;
    const std::optional<DesktopEntry> entry = ReadDesktopEntry(file);
    if (!entry)
        return std::nullopt;
    return CommandForTarget(*entry, target);
}

std::optional<Command> XdgLauncher::start(std::optional<Command> command) const
{
    if (!command || !m_system.startDetached(command->program, command->arguments))
        return std::nullopt;
    return command;
}

std::optional<Command> XdgLauncher::openUrl(const QString &url)
{
    const QString scheme = QUrl(url).scheme();
    if (scheme.isEmpty())
        return std::nullopt;
    return start(associatedCommand(QStringLiteral("x-scheme-handler/") + scheme, url));
}

std::optional<Command> XdgLauncher::openWithAssociatedProgram(const QString &path)
{
    const QString textType = QStringLiteral("text/plain");
    const QString type = QMimeDatabase().mimeTypeForFile(path).name();
    std::optional<Command> command = associatedCommand(type, path);
    // Only a missing association falls back to the text editor; a program
    // that fails to start ends the command like any other failure.
    if (!command && type != textType)
        command = associatedCommand(textType, path);
    return start(std::move(command));
}

std::optional<Command> XdgLauncher::openWithProgram(const QString &program, const QString &path)
{
    return start(Command{program, {path}});
}

} // namespace desktop
