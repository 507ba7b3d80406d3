#include "viewers/latinguess.h"

#include "viewers/charsetdetector.h"

#include <unicode/uchar.h>
#include <unicode/ucnv.h>

#include <algorithm>
#include <array>
#include <memory>

namespace crateview {
namespace {

// The letters a language writes beyond ASCII, in lower case.
struct Alphabet {
    TextEncoding codePage;
    std::u16string_view letters;
    // Of `letters`, those the language writes only as a word's last letter:
    // Italian "così", "più", "però", French "où". Czech "něco" and "můžeš"
    // have the same bytes inside words.
    std::u16string_view lastOnly;
};

// Danish and Norwegian are left out, and French "æ", which it writes in a few
// borrowed words: no translation of these games uses "ø" or "æ", and counted
// they would take the bytes of Czech "ř" and Polish "ć".
constexpr auto Alphabets = std::to_array<Alphabet>({
    {TextEncoding::Windows1250, u"áčďéěíňóřšťúůýž", u""}, // Czech
    {TextEncoding::Windows1250, u"áäčďéíĺľňóôŕšťúýž", u""}, // Slovak
    {TextEncoding::Windows1250, u"ąćęłńóśźż", u""}, // Polish
    {TextEncoding::Windows1250, u"áéíóöőúüű", u""}, // Hungarian
    {TextEncoding::Windows1250, u"ăâîşţ", u""}, // Romanian
    {TextEncoding::Windows1252, u"äöüß", u""}, // German
    {TextEncoding::Windows1252, u"àâçèéêëîïôœùûüÿ", u"ù"}, // French
    {TextEncoding::Windows1252, u"áéíñóúü", u""}, // Spanish
    {TextEncoding::Windows1252, u"àèéìíîòóùú", u"àèìòù"}, // Italian
    {TextEncoding::Windows1252, u"àáâãçéêíóôõú", u""}, // Portuguese
    {TextEncoding::Windows1252, u"áéèëïóöü", u""}, // Dutch
    {TextEncoding::Windows1252, u"åäöé", u""}, // Swedish
});

using UpperHalf = std::array<UChar32, 128>;

// What a code page makes of the bytes 0x80..0xFF; U+FFFD where ICU fails.
UpperHalf readUpperHalf(const char *icuName)
{
    UpperHalf half;
    half.fill(0xFFFD);
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<UConverter, decltype(&ucnv_close)> converter(ucnv_open(icuName, &status), &ucnv_close);
    for (std::size_t i = 0; U_SUCCESS(status) && i < half.size(); ++i) {
        const char byte = static_cast<char>(0x80 + i);
        UChar unit = 0;
        if (ucnv_toUChars(converter.get(), &unit, 1, &byte, 1, &status) == 1 && U_SUCCESS(status))
            half[i] = unit;
        status = U_ZERO_ERROR;
        ucnv_reset(converter.get());
    }
    return half;
}

const UpperHalf &upperHalfOf(TextEncoding codePage)
{
    static const UpperHalf windows1250 = readUpperHalf("windows-1250");
    static const UpperHalf windows1252 = readUpperHalf("windows-1252");
    return codePage == TextEncoding::Windows1250 ? windows1250 : windows1252;
}

bool isCasedLetter(UChar32 c)
{
    return (U_GET_GC_MASK(c) & (U_GC_LU_MASK | U_GC_LL_MASK | U_GC_LT_MASK)) != 0;
}

struct CodePageFit {
    std::size_t letters = 0; // that the upper bytes make
    std::size_t inBestAlphabet = 0; // of them, in the alphabet that holds the most
};

CodePageFit fitOf(std::string_view bytes, TextEncoding codePage)
{
    const UpperHalf &upper = upperHalfOf(codePage);
    const auto read = [&](std::size_t at) -> UChar32 {
        if (at >= bytes.size())
            return 0;
        const auto byte = static_cast<unsigned char>(bytes[at]);
        return byte < 0x80 ? byte : upper[byte - 0x80];
    };
    CodePageFit fit;
    std::array<std::size_t, Alphabets.size()> inAlphabet{};
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (static_cast<unsigned char>(bytes[i]) < 0x80)
            continue;
        const UChar32 c = read(i);
        const UChar32 next = read(i + 1);
        // A letter whose case breaks a word is none: Spanish "¿Qué" would be
        // "żQué" in Windows-1250, Polish "znajdź" "znajdŸ" in Windows-1252.
        if (!isCasedLetter(c) || (u_islower(c) && u_isupper(next)) || (u_isupper(c) && i > 0 && u_islower(read(i - 1))))
            continue;
        ++fit.letters;
        const auto lower = static_cast<char16_t>(u_tolower(c));
        const bool last = !isCasedLetter(next);
        for (std::size_t a = 0; a < Alphabets.size(); ++a) {
            const Alphabet &alphabet = Alphabets[a];
            if (alphabet.codePage == codePage && alphabet.letters.find(lower) != std::u16string_view::npos
                && (last || alphabet.lastOnly.find(lower) == std::u16string_view::npos))
                ++inAlphabet[a];
        }
    }
    fit.inBestAlphabet = *std::max_element(inAlphabet.begin(), inAlphabet.end());
    return fit;
}

} // namespace

LatinReading guessLatinEncoding(std::string_view bytes)
{
    const CodePageFit central = fitOf(bytes, TextEncoding::Windows1250);
    const CodePageFit western = fitOf(bytes, TextEncoding::Windows1252);
    bool isCentral = central.inBestAlphabet > western.inBestAlphabet;
    if (central.inBestAlphabet == western.inBestAlphabet && central.inBestAlphabet > 0) {
        // ICU reports ISO-8859-* for text without bytes 0x80..0x9F.
        const auto confidences = charsetConfidences(bytes);
        isCentral = bestConfidence(confidences, {"windows-1250", "ISO-8859-2"})
            > bestConfidence(confidences, {"windows-1252", "ISO-8859-1"});
    }
    const CodePageFit &fit = isCentral ? central : western;
    return {isCentral ? TextEncoding::Windows1250 : TextEncoding::Windows1252, fit.inBestAlphabet == fit.letters};
}

} // namespace crateview
