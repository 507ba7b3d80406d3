#pragma once
// A command's arguments, split the way every crateview-cli command reads
// them: options may stand anywhere among the operands, `--` ends them, and
// any other argument that begins with '-' is a usage error, so a mistyped
// option never becomes a file name. --help (or -h) asks for the command's help.

#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

struct OptionSpec {
    std::string_view name; // "--to"
    // The value's name in messages ("FOLDER"); empty for an option without one.
    std::string_view value = {};
    // Whether the value may be the empty string (--to "" is the root).
    bool emptyAllowed = false;
};

struct Arguments {
    std::vector<std::string> operands;
    bool help = false;

    bool has(std::string_view option) const { return m_given.find(option) != m_given.end(); }
    // The option's value; empty when it was not given.
    std::string value(std::string_view option) const
    {
        const auto found = m_given.find(option);
        return found == m_given.end() ? std::string() : found->second;
    }

private:
    friend std::optional<Arguments> parseArguments(
        const std::vector<std::string> &, std::span<const OptionSpec>, std::string &);
    std::map<std::string, std::string, std::less<>> m_given;
};

// Nothing, and in `error` one line saying what was wrong, for an unknown
// option, an option given twice or one without its value.
std::optional<Arguments> parseArguments(
    const std::vector<std::string> &args, std::span<const OptionSpec> options, std::string &error);

} // namespace cli
