/*
 * Turns settings text into one flat map and answers lookups from it. Storing and finding both
 * build their keys with keyOf(), which is what makes letter case irrelevant. The lookups with a
 * fallback go through the plain one and treat an empty value like a missing key.
 */
#include "archive/gameconfig.h"

#include "platform/filecontent.h"

#include <cstdlib>

namespace gameconfig {

namespace {

// Settings files are a few kilobytes; anything far larger is no settings file.
constexpr std::uint64_t SettingsLimit = 4 * 1024 * 1024;

std::string_view trimmed(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    const std::size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// Folds only A to Z, so the result does not depend on the locale.
std::string lowered(std::string_view text)
{
    std::string out(text);
    for (char &c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// A parsed section name ends before its first ']', so this separator cannot be confused with part
// of the name. "Main" and "Speed" give "main]speed".
std::string keyOf(std::string_view section, std::string_view key)
{
    return lowered(section) + "]" + lowered(key);
}

} // namespace

Settings Settings::parse(std::string_view text)
{
    Settings settings;
    std::string section;
    while (!text.empty()) {
        // A last line without a newline ends at the end of the text, and the clamp below keeps the
        // removal within it.
        const std::size_t end = std::min(text.find('\n'), text.size());
        const std::string_view line = trimmed(text.substr(0, end));
        text.remove_prefix(std::min(end + 1, text.size()));
        if (line.empty() || line.front() == ';' || line.front() == '#')
            continue;
        if (line.front() == '[') {
            const std::size_t close = line.find(']');
            // For "[Main]" the bracket is at 5, so 4 characters are taken. Without a closing
            // bracket the rest of the line is the name.
            section = std::string(trimmed(line.substr(1, close == std::string_view::npos ? line.size() : close - 1)));
            continue;
        }
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            continue;
        // Splits at the first '=' only: "a=b=c ; note" gives the value "b=c".
        std::string_view value = line.substr(equals + 1);
        value = trimmed(value.substr(0, std::min(value.find(';'), value.size())));
        // A key set twice keeps its first value, as Windows reads sfall's files.
        settings.m_values.emplace(keyOf(section, trimmed(line.substr(0, equals))), value);
    }
    return settings;
}

Settings Settings::read(const std::string &path)
{
    const std::optional<std::string> text = platform::readWholeFile(path, SettingsLimit);
    return text ? parse(*text) : Settings();
}

std::optional<std::string> Settings::value(std::string_view section, std::string_view key) const
{
    const auto found = m_values.find(keyOf(section, key));
    if (found == m_values.end())
        return std::nullopt;
    return found->second;
}

std::string Settings::value(std::string_view section, std::string_view key, std::string_view fallback) const
{
    const std::optional<std::string> set = value(section, key);
    // A line "key=" yields the fallback here, while the overload without one returns the empty
    // string.
    return set && !set->empty() ? *set : std::string(fallback);
}

long Settings::number(std::string_view section, std::string_view key, long fallback) const
{
    const std::optional<std::string> set = value(section, key);
    if (!set || set->empty())
        return fallback;
    char *end = nullptr;
    const long parsed = std::strtol(set->c_str(), &end, 10);
    // No digits read means the fallback: "12abc" gives 12, "abc" gives the fallback, and "0x10"
    // gives 0 because the base is ten.
    return end == set->c_str() ? fallback : parsed;
}

} // namespace gameconfig
