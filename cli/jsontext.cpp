#include "cli/jsontext.h"

#include "cli/terminaltext.h"

namespace cli {

namespace {

void appendHex4(std::string &out, unsigned value)
{
    static const char Hex[] = "0123456789abcdef";
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4)
        out.push_back(Hex[(value >> shift) & 0x0F]);
}

} // namespace

void appendJsonString(std::string &out, std::string_view bytes)
{
    out.push_back('"');
    for (std::size_t at = 0; at < bytes.size();) {
        const auto byte = static_cast<unsigned char>(bytes[at]);
        const std::size_t length = utf8Length(bytes, at);
        if (length == 0) {
            appendHex4(out, 0xDC00 | byte);
            ++at;
            continue;
        }
        if (byte == '"' || byte == '\\') {
            out.push_back('\\');
            out.push_back(static_cast<char>(byte));
        } else if (byte < 0x20 || byte == 0x7F) {
            appendHex4(out, byte);
        } else {
            out.append(bytes.substr(at, length));
        }
        at += length;
    }
    out.push_back('"');
}

} // namespace cli
