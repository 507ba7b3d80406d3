// crateview-cli: the archive engine for scripted mod builds.

#include "cli/commands.h"
#include "cli/commandtable.h"
#include "cli/terminalhost.h"
#include "platform/console.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char **argv)
{
    platform::prepareStandardStreams();
    const std::vector<std::string> all = platform::commandLineArguments(argc, argv);
    if (all.empty())
        return cli::usageError({}, "missing COMMAND");
    const std::string &first = all[0];
    if (first == "--help" || first == "-h" || first == "--version") {
        if (all.size() > 1)
            return cli::usageError({}, all[1] + ": unexpected argument");
        if (first == "--version")
            std::printf("crateview-cli %s\n", CRATEVIEW_VERSION);
        else
            std::fputs(cli::programHelp().c_str(), stdout);
        return cli::ExitOk;
    }
    const cli::Command *command = cli::findCommand(first);
    if (!command)
        return cli::usageError({}, first + (first.starts_with('-') ? ": no such option" : ": no such command"));
    TerminalHost::installInterruptHandlers();
    return cli::runCommand(*command, {all.begin() + 1, all.end()});
}
