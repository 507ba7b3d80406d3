#include "cli/terminaltext.h"

#include "platform/console.h"

namespace cli {

namespace {

void appendByte(std::string &out, unsigned char byte)
{
    static const char Hex[] = "0123456789ABCDEF";
    out += "\\x";
    out.push_back(Hex[byte >> 4]);
    out.push_back(Hex[byte & 0x0F]);
}

bool isControl(unsigned char byte)
{
    return byte < 0x20 || byte == 0x7F;
}

} // namespace

std::size_t utf8Length(std::string_view text, std::size_t at, char32_t *codePoint)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = 0;
    char32_t minimum = 0;
    char32_t value = 0;
    if (lead < 0x80) {
        if (codePoint)
            *codePoint = lead;
        return 1;
    }
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        minimum = 0x80;
        value = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        minimum = 0x800;
        value = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        minimum = 0x10000;
        value = lead & 0x07;
    } else {
        return 0;
    }
    if (at + length > text.size())
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80)
            return 0;
        value = value << 6 | (next & 0x3F);
    }
    // Overlong forms, surrogates and values past Unicode are no valid UTF-8.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    if (codePoint)
        *codePoint = value;
    return length;
}

std::string escapeControls(std::string_view text)
{
    std::string out;
    appendEscaped(out, text, false);
    return out;
}

std::string escapeForTerminal(std::string_view text)
{
    std::string out;
    appendEscaped(out, text, true);
    return out;
}

void appendEscaped(std::string &out, std::string_view text, bool forTerminal)
{
    if (!forTerminal) {
        for (const char c : text) {
            if (isControl(static_cast<unsigned char>(c)))
                appendByte(out, static_cast<unsigned char>(c));
            else
                out.push_back(c);
        }
        return;
    }
    for (std::size_t at = 0; at < text.size();) {
        const auto byte = static_cast<unsigned char>(text[at]);
        char32_t codePoint = 0;
        std::size_t length = isControl(byte) ? 0 : utf8Length(text, at, &codePoint);
        // C1 controls are valid UTF-8 but act on terminals as ESC does.
        if (codePoint >= 0x80 && codePoint <= 0x9F)
            length = 0;
        if (length == 0) {
            appendByte(out, byte);
            ++at;
        } else {
            out.append(text.substr(at, length));
            at += length;
        }
    }
}

std::string escapeFor(std::FILE *stream, std::string_view text)
{
    return platform::isTerminal(stream) ? escapeForTerminal(text) : escapeControls(text);
}

} // namespace cli
