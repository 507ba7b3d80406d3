#pragma once
// crateview-cli's commands as the command line knows them: their operands and
// options, their help, and how each checks its arguments and hands them to
// the function that does the work.

#include "cli/arguments.h"

#include <string>
#include <string_view>
#include <vector>

namespace cli {

struct Command;
// Runs a command whose arguments have been parsed and counted.
using Runner = int (*)(const Command &command, const Arguments &arguments);

struct Command {
    std::string_view name;
    // Each form of the command, after "crateview-cli ".
    std::vector<std::string_view> synopses;
    // What it does, in lines of at most 72 characters.
    std::string_view about;
    std::vector<OptionSpec> options;
    // The operands' names; a last name ending in "..." may repeat.
    std::vector<std::string_view> operands;
    // How many operands must be given.
    std::size_t required = 0;
    Runner run = nullptr;
};

const std::vector<Command> &commandTable();
// Nothing when there is no such command.
const Command *findCommand(std::string_view name);

// The program's help: every command, and what holds for all of them.
std::string programHelp();
// One command's usage and what it does.
std::string commandHelp(const Command &command);

// Prints on stderr, in one line, what was wrong, and where the help is
// (the command's, or the program's when `command` is empty); gives the exit
// code of a usage error.
int usageError(std::string_view command, std::string_view what);

// Parses the arguments that follow the command's name, answers --help, and
// runs the command; gives the exit code.
int runCommand(const Command &command, const std::vector<std::string> &args);

} // namespace cli
