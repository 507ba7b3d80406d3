#pragma once
// Records what the windows ask to start, and starts nothing.

#include "platform/desktop/launcher.h"

class FakeLauncher : public desktop::Launcher
{
public:
    QStringList urls;
    QStringList paths;
    // What was opened with a program the user picked: the program, then the file.
    QList<desktop::Command> picked;
    // False: the desktop has no program for any file, and nothing starts.
    bool hasProgram = true;

    std::optional<desktop::Command> openUrl(const QString &url) override
    {
        urls << url;
        return desktop::Command{QStringLiteral("browser"), {url}};
    }
    std::optional<desktop::Command> openWithAssociatedProgram(const QString &path) override
    {
        paths << path;
        if (!hasProgram)
            return std::nullopt;
        return desktop::Command{QStringLiteral("viewer"), {path}};
    }
    std::optional<desktop::Command> openWithProgram(const QString &program, const QString &path) override
    {
        picked << desktop::Command{program, {path}};
        return picked.back();
    }
};
