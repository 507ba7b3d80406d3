/*
 * Sorts a command line in one pass from left to right: an argument becomes an operand, an option
 * looked up in the command's own table, or the value that the option before it takes. The first
 * mistake ends the pass and nothing parsed is returned.
 */
#include "cli/arguments.h"

#include <algorithm>

namespace cli {

namespace {

bool isHelp(const std::string &arg)
{
    return arg == "--help" || arg == "-h";
}

} // namespace

std::optional<Arguments> parseArguments(
    const std::vector<std::string> &args, std::span<const OptionSpec> options, std::string &error)
{
    Arguments parsed;
    // Help is answered whatever else is wrong.
    const auto end = std::find(args.begin(), args.end(), "--");
    if (std::any_of(args.begin(), end, isHelp)) {
        parsed.help = true;
        return parsed;
    }
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string &arg = args[i];
        // The empty test must stand before front(), which is undefined on an empty string.
        if (optionsEnded || arg.empty() || arg.front() != '-') {
            parsed.operands.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        const auto known = std::find_if(
            options.begin(), options.end(), [&arg](const OptionSpec &option) { return option.name == arg; });
        if (known == options.end()) {
            error = arg + ": no such option";
            return std::nullopt;
        }
        if (parsed.has(arg)) {
            error = arg + ": given twice";
            return std::nullopt;
        }
        std::string value;
        if (!known->value.empty()) {
            if (i + 1 >= args.size() || (args[i + 1].empty() && !known->emptyAllowed)) {
                error = arg + ": " + std::string(known->value) + " missing";
                return std::nullopt;
            }
            // Taken as it stands, even if it begins with '-': `--to --force` gives --to the value
            // "--force".
            value = args[++i];
        }
        // An option without a value is stored with an empty one, so only has() tells it from an
        // option not given.
        parsed.m_given.emplace(arg, std::move(value));
    }
    return parsed;
}

} // namespace cli
