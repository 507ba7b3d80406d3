#pragma once
// The settings files a game install holds (fallout2.cfg, fallout.cfg,
// ddraw.ini, f2_res.ini) as the games read them: "[section]" lines, then
// "key=value" lines; a line that begins with ';' or '#' is a comment, and a
// value ends at a ';'. Sections and keys are found in either case.

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace gameconfig {

class Settings
{
public:
    static Settings parse(std::string_view text);
    // Nothing when the file is missing or cannot be read: every key then
    // takes its default.
    static Settings read(const std::string &path);

    // The value, trimmed; nothing when the key is not set.
    std::optional<std::string> value(std::string_view section, std::string_view key) const;
    std::string value(std::string_view section, std::string_view key, std::string_view fallback) const;
    // A whole number at the start of the value, as the games read one.
    long number(std::string_view section, std::string_view key, long fallback) const;

private:
    // Keyed by "section]key", lower case.
    std::map<std::string, std::string, std::less<>> m_values;
};

} // namespace gameconfig
