#pragma once
// The command line's side of the system: the arguments in UTF-8, standard
// streams that pass bytes unchanged, terminals and their width, and the
// user's interrupt (Ctrl+C, SIGTERM, the console window closing).

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

namespace platform {

// The arguments after the program's name, in UTF-8 (on Windows taken from
// the wide command line, whatever `argv` holds).
std::vector<std::string> commandLineArguments(int argc, char **argv);
// Makes stdout and stderr write bytes as given (no newline translation) and
// a console show them as UTF-8 with the terminal's control sequences.
void prepareStandardStreams();
bool isTerminal(std::FILE *stream);
// The terminal's columns, 80 when it does not say.
std::size_t terminalWidth(std::FILE *stream);
// From now on an interrupt only sets the flag that interrupted() reads.
void catchInterrupts();
bool interrupted();

} // namespace platform
