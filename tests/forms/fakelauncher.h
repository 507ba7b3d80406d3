#pragma once
// Records what the windows ask to start, and starts nothing.

#include "platform/desktop/launcher.h"

class FakeLauncher : public desktop::Launcher
{
public:
    QStringList urls;
    QStringList paths;

    std::optional<desktop::Command> openUrl(const QString &url) override
    {
        urls << url;
        return desktop::Command{QStringLiteral("browser"), {url}};
    }
    std::optional<desktop::Command> openWithAssociatedProgram(const QString &path) override
    {
        paths << path;
        return desktop::Command{QStringLiteral("viewer"), {path}};
    }
};
