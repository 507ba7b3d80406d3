#pragma once
// The encodings a text viewer offers: the two code tables of the Russian
// editions, the code pages of other translations, and a guess from the bytes.
// Conversions go through ICU; only the two tables are this program's own.

#include <optional>
#include <string>
#include <string_view>

namespace crateview {

// In the order of the viewers' Encoding list, so an index can be stored as is.
enum class TextEncoding : int {
    Levaja,
    Fargus,
    Windows1250,
    Windows1251,
    Windows1252,
    Cp866,
    Big5,
    Gbk,
    Utf8,
    Guess,
};

inline constexpr int TextEncodingCount = static_cast<int>(TextEncoding::Guess) + 1;

// The name shown in the Encoding list: "Levaja", "Windows-1250", "Big5", "Guess" ...
std::string_view encodingName(TextEncoding encoding);
// A name as the command line takes it, in any case; nothing for an unknown name.
std::optional<TextEncoding> encodingByName(std::string_view name);

bool isCodeTable(TextEncoding encoding);
// Big5 and GBK: a byte 0x81..0xFE starts a two-byte character whose second
// byte may be an ASCII code, `{` and `}` among them.
bool isDoubleByte(TextEncoding encoding);
// The length in bytes of the character that starts `text`, at most its size.
std::size_t characterLength(std::string_view text, TextEncoding encoding);

// What "Guess" picks for these bytes, never Guess; the same bytes always give
// the same answer. In this order: UTF-8 when they are valid UTF-8; Big5 or GBK
// when they pair up as two-byte characters and ICU is sure of Chinese; a
// Russian table or Windows-1251 when most words are runs of upper bytes that
// read as frequent Russian letters; Big5 or GBK when they pair up and the
// Latin reading scatters its letters over several alphabets; else
// Windows-1250 or Windows-1252 by GuessLatinEncoding. Runs of three or more
// of one upper byte (a comment's "±±±±" frame) count as spaces after the
// Chinese test. CP866 text reads as Fargus, whose letters are CP866's.
TextEncoding guessEncoding(std::string_view bytes);

// `encoding` itself, or what the guess picks for `bytes`.
TextEncoding resolveEncoding(TextEncoding encoding, std::string_view bytes);

// The bytes as UTF-8. A code table turns them into Windows-1251 first; bytes
// that the encoding cannot map become U+FFFD. `encoding` must not be Guess.
std::string toUtf8(std::string_view bytes, TextEncoding encoding);

} // namespace crateview
