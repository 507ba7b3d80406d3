#pragma once
// Windows-1250 or Windows-1252 for single-byte text in Latin letters. The two
// code pages share ASCII and read many upper bytes as different letters: the
// 0xE8 of Czech "cizinče" is French "è", the 0xB3 of Polish "był" a "³".
// Text is written in one language, so the right code page is the one whose
// reading puts the most upper-byte letters into a single language's alphabet;
// the wrong one scatters them over several, or makes symbols of them.

#include "viewers/textencoding.h"

#include <string_view>

namespace crateview {

struct LatinReading {
    TextEncoding encoding; // Windows1250 or Windows1252
    // Every letter the upper bytes make in `encoding` is in one language's
    // alphabet (true when they make none).
    bool oneAlphabet;
};

// Windows-1250 serves Czech, Slovak, Polish, Hungarian and Romanian here;
// Windows-1252 German, French, Spanish, Italian, Portuguese, Dutch and
// Swedish (English needs no upper byte). Where both code pages fit as many
// letters into one alphabet, as a lone Polish "ę" and Portuguese "ê" do, ICU's
// letter statistics per language decide, which on a line or two are little
// better than a coin; a tie there, or upper bytes that make no letters, read
// as Windows-1252.
LatinReading guessLatinEncoding(std::string_view bytes);

} // namespace crateview
