// Starting other programs on Windows: the shell opens an address or a file
// with the program its associations name, as Explorer does; a file of a type
// with no association opens in Notepad.

#include "platform/desktop/launcher.h"

#include <QDir>
#include <QFileInfo>
#include <iterator>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <shellapi.h>
#include <shlwapi.h>

namespace desktop {

namespace {

QString fromWide(const wchar_t *text)
{
    return QString::fromWCharArray(text);
}

// The program the shell would start for `target` with its verb "open", or
// empty when the shell names none.
QString associatedProgram(const QString &target)
{
    const QString suffix = QFileInfo(target).suffix();
    if (suffix.isEmpty())
        return {};
    const std::wstring extension = (QStringLiteral(".") + suffix).toStdWString();
    wchar_t program[MAX_PATH * 2];
    DWORD length = static_cast<DWORD>(std::size(program));
    if (::AssocQueryStringW(ASSOCF_NOTRUNCATE, ASSOCSTR_EXECUTABLE, extension.c_str(), L"open", program, &length)
        != S_OK)
        return {};
    return fromWide(program);
}

bool shellOpen(const QString &target, const QString &program = {})
{
    const std::wstring file = program.isEmpty() ? target.toStdWString() : program.toStdWString();
    const std::wstring parameters
        = program.isEmpty() ? std::wstring() : QStringLiteral("\"%1\"").arg(target).toStdWString();
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    // No dialog of the shell's own: a missing association is answered here.
    info.fMask = SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
    info.lpVerb = L"open";
    info.lpFile = file.c_str();
    info.lpParameters = parameters.empty() ? nullptr : parameters.c_str();
    info.nShow = SW_SHOWNORMAL;
    return ::ShellExecuteExW(&info) != FALSE;
}

class ShellLauncher final : public Launcher
{
public:
    std::optional<Command> openUrl(const QString &url) override
    {
        if (!shellOpen(url))
            return std::nullopt;
        return Command{associatedProgram(url), {url}};
    }

    std::optional<Command> openWithAssociatedProgram(const QString &path) override
    {
        const QString file = QDir::toNativeSeparators(path);
        const QString program = associatedProgram(file);
        if (!program.isEmpty())
            return shellOpen(file) ? std::optional<Command>(Command{program, {file}}) : std::nullopt;
        const QString notepad = QStringLiteral("notepad.exe");
        if (!shellOpen(file, notepad))
            return std::nullopt;
        return Command{notepad, {file}};
    }

    std::optional<Command> openWithProgram(const QString &program, const QString &path) override
    {
        const QString file = QDir::toNativeSeparators(path);
        if (!shellOpen(file, program))
            return std::nullopt;
        return Command{program, {file}};
    }
};

} // namespace

std::unique_ptr<Launcher> systemLauncher()
{
    return std::make_unique<ShellLauncher>();
}

} // namespace desktop
