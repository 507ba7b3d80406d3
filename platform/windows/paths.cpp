/*
 * Tells whether Windows can hold a file under a given name: an empty optional means no objection,
 * otherwise the text gives the reason. The first rule that matches decides, from forbidden
 * characters through the name's last character to the reserved device names.
 */
#include "platform/paths.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace platform {

namespace {

// The device names Windows reserves in every folder, with any extension.
bool isDeviceName(std::string_view name)
{
    const std::string_view stem = name.substr(0, name.find('.'));
    // Spaces before the extension are dropped too, so "nul .txt" is compared as "NUL". A stem of
    // nothing but spaces becomes empty, because npos + 1 is 0.
    std::string upper(stem.substr(0, stem.find_last_not_of(' ') + 1));
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
    static constexpr std::array<std::string_view, 6> Plain = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    if (std::find(Plain.begin(), Plain.end(), upper) != Plain.end())
        return true;
    // COM1-COM9 and LPT1-LPT9; Windows also reserves them with the superscript digits ¹²³.
    if (upper.size() == 4 && (upper.starts_with("COM") || upper.starts_with("LPT")))
        return upper[3] >= '1' && upper[3] <= '9';
    // In UTF-8 a superscript digit takes two bytes, so "COM¹" has five bytes and ends in C2 B9.
    return upper.size() == 5 && (upper.starts_with("COM") || upper.starts_with("LPT")) && upper[3] == '\xC2'
        && (upper[4] == '\xB9' || upper[4] == '\xB2' || upper[4] == '\xB3');
}

} // namespace

std::optional<std::string> unholdableName(std::string_view name)
{
    if (name.empty())
        return std::nullopt;
    // Taken as unsigned char, the UTF-8 bytes from 0x80 up do not compare as negative numbers
    // below 0x20.
    if (std::any_of(name.begin(), name.end(), [](unsigned char c) { return c < 0x20; }))
        return "a control character in its name";
    if (name.find(':') != std::string_view::npos)
        return "a colon in its name would write an alternate data stream";
    if (name.find_first_of("<>\"|?*") != std::string_view::npos)
        return "Windows allows none of < > \" | ? * in a name";
    if (name.back() == '.' || name.back() == ' ')
        return "a name ending in a dot or a space names another file on Windows";
    if (isDeviceName(name))
        return "the name of a device on Windows";
    return std::nullopt;
}

} // namespace platform
