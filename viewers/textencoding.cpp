#include "viewers/textencoding.h"

#include "viewers/charsetdetector.h"
#include "viewers/codetables.h"
#include "viewers/latinguess.h"

#include <unicode/ucnv.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <array>
#include <memory>

namespace crateview {
namespace {

struct EncodingInfo {
    std::string_view name;
    const char *icuName; // nullptr for the two tables and Guess
};

constexpr std::array<EncodingInfo, TextEncodingCount> Encodings = {{
    {"Levaja", nullptr},
    {"Fargus", nullptr},
    {"Windows-1250", "windows-1250"},
    {"Windows-1251", "windows-1251"},
    {"Windows-1252", "windows-1252"},
    {"CP866", "ibm-866"},
    {"Big5", "Big5"},
    {"GBK", "GBK"},
    {"UTF-8", "UTF-8"},
    {"Guess", nullptr},
}};

const EncodingInfo &infoOf(TextEncoding encoding)
{
    return Encodings[static_cast<std::size_t>(encoding)];
}

struct ConverterCloser {
    void operator()(UConverter *converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

Converter openConverter(const char *icuName)
{
    UErrorCode status = U_ZERO_ERROR;
    Converter converter(ucnv_open(icuName, &status));
    return U_FAILURE(status) ? nullptr : std::move(converter);
}

// The bytes as UTF-16; with `strict`, nothing when a byte sequence is illegal
// or has no character in the encoding.
std::optional<std::u16string> toUtf16(std::string_view bytes, const char *icuName, bool strict)
{
    const Converter converter = openConverter(icuName);
    if (!converter)
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    if (strict) {
        ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
        if (U_FAILURE(status))
            return std::nullopt;
    }
    // No encoding here gives more UTF-16 units than it has bytes.
    std::u16string text(bytes.size() + 1, u'\0');
    const int32_t length = ucnv_toUChars(converter.get(), text.data(), static_cast<int32_t>(text.size()), bytes.data(),
        static_cast<int32_t>(bytes.size()), &status);
    if (U_FAILURE(status))
        return std::nullopt;
    text.resize(static_cast<std::size_t>(length));
    return text;
}

std::string utf16ToUtf8(const std::u16string &text)
{
    std::string utf8(text.size() * 3, '\0');
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = 0;
    u_strToUTF8WithSub(utf8.data(), static_cast<int32_t>(utf8.size()), &length, text.data(),
        static_cast<int32_t>(text.size()), 0xFFFD, nullptr, &status);
    if (U_FAILURE(status))
        return {};
    utf8.resize(static_cast<std::size_t>(length));
    return utf8;
}

std::string throughTable(std::string_view bytes, const CodeTable &table)
{
    std::string converted(bytes.size(), '\0');
    std::transform(bytes.begin(), bytes.end(), converted.begin(),
        [&table](char c) { return static_cast<char>(table[static_cast<unsigned char>(c)]); });
    return converted;
}

bool isValidIn(std::string_view bytes, TextEncoding encoding)
{
    return toUtf16(bytes, infoOf(encoding).icuName, true).has_value();
}

// Chinese text decodes whole as two-byte characters. Russian text in a
// single-byte code page seldom does, since its words of upper bytes have odd
// lengths as often as even ones; a line of Western text often does, its
// accented letters standing before ASCII ones.
bool looksDoubleByte(std::string_view bytes)
{
    std::size_t pairs = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        if (lead < 0x81 || lead == 0xFF)
            continue;
        if (i + 1 >= bytes.size())
            return false;
        const auto trail = static_cast<unsigned char>(bytes[i + 1]);
        if (trail < 0x40 || trail == 0x7F || trail == 0xFF)
            return false;
        ++pairs;
        ++i;
    }
    return pairs > 0;
}

// ICU's confidence from which a Chinese reading wins outright.
constexpr int SureConfidence = 50;
// How much of a file the guess reads.
constexpr std::size_t GuessSampleBytes = std::size_t(4) << 20;

struct ChineseReading {
    TextEncoding encoding;
    int confidence; // ICU's, 0 to 100
};

// Big5 or GBK, by ICU's recognisers of Chinese character frequencies; where
// only one of them decodes the bytes, that one.
ChineseReading bestChineseReading(std::string_view bytes)
{
    const auto confidences = charsetConfidences(bytes);
    const int big5Confidence = bestConfidence(confidences, {"Big5"});
    const int gbkConfidence = bestConfidence(confidences, {"GB18030"});
    const bool big5 = isValidIn(bytes, TextEncoding::Big5);
    const bool gbk = isValidIn(bytes, TextEncoding::Gbk);
    if (big5 != gbk)
        return big5 ? ChineseReading{TextEncoding::Big5, big5Confidence}
                    : ChineseReading{TextEncoding::Gbk, gbkConfidence};
    return big5Confidence > gbkConfidence ? ChineseReading{TextEncoding::Big5, big5Confidence}
                                          : ChineseReading{TextEncoding::Gbk, gbkConfidence};
}

// A comment framed by a line of one repeated upper byte ("±±±±") says nothing
// of the language: such runs become spaces. Words hardly ever hold one letter
// three times in a row.
std::string withoutDecoration(std::string_view bytes)
{
    std::string text(bytes);
    std::size_t runStart = 0;
    for (std::size_t i = 1; i <= text.size(); ++i) {
        if (i < text.size() && text[i] == text[runStart])
            continue;
        if (i - runStart >= 3 && static_cast<unsigned char>(text[runStart]) >= 0x80)
            std::fill(text.begin() + static_cast<std::ptrdiff_t>(runStart),
                text.begin() + static_cast<std::ptrdiff_t>(i), ' ');
        runStart = i;
    }
    return text;
}

// The fifteen most frequent letters of Russian text make up about 85 per cent
// of its letters (о е а и н т с р в л к м д п у), in Windows-1251.
bool isFrequentRussianLetter(unsigned char windows1251)
{
    static constexpr std::string_view Frequent = "\xEE\xE5\xE0\xE8\xED\xF2\xF1\xF0\xE2\xEB\xEA\xEC\xE4\xEF\xF3";
    const unsigned char lower = windows1251 >= 0xC0 && windows1251 <= 0xDF ? windows1251 + 0x20 : windows1251;
    return Frequent.find(static_cast<char>(lower)) != std::string_view::npos;
}

struct RussianReading {
    TextEncoding encoding;
    double share; // of the upper bytes that become frequent Russian letters
};

RussianReading bestRussianReading(std::string_view bytes, std::size_t upperBytes)
{
    RussianReading best{TextEncoding::Windows1251, -1.0};
    for (const TextEncoding encoding : {TextEncoding::Windows1251, TextEncoding::Levaja, TextEncoding::Fargus}) {
        const CodeTable *table = encoding == TextEncoding::Levaja ? &LevajaTable
            : encoding == TextEncoding::Fargus                    ? &FargusTable
                                                                  : nullptr;
        std::size_t frequent = 0;
        for (const char c : bytes) {
            const auto byte = static_cast<unsigned char>(c);
            if (byte >= 0x80 && isFrequentRussianLetter(table ? (*table)[byte] : byte))
                ++frequent;
        }
        const double share = static_cast<double>(frequent) / static_cast<double>(upperBytes);
        if (share > best.share)
            best = {encoding, share};
    }
    return best;
}

// Russian words are runs of upper bytes; Latin words are ASCII letters with an
// accented one here and there, and a one-letter word ("à", "è", "ő") may be
// either.
bool hasMostlyRussianWords(std::string_view bytes)
{
    const auto inWord = [&bytes](std::size_t at) {
        const auto byte = static_cast<unsigned char>(bytes[at]);
        return byte >= 0x80 || (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z');
    };
    std::size_t upperWords = 0;
    std::size_t mixedWords = 0;
    std::size_t i = 0;
    while (i < bytes.size()) {
        if (!inWord(i)) {
            ++i;
            continue;
        }
        std::size_t length = 0;
        std::size_t upper = 0;
        for (; i < bytes.size() && inWord(i); ++i, ++length)
            upper += static_cast<unsigned char>(bytes[i]) >= 0x80;
        if (upper == length && length >= 2)
            ++upperWords;
        else if (upper > 0 && upper < length)
            ++mixedWords;
    }
    return upperWords > mixedWords;
}

} // namespace

std::string_view encodingName(TextEncoding encoding)
{
    return infoOf(encoding).name;
}

std::optional<TextEncoding> encodingByName(std::string_view name)
{
    const auto lower = [](std::string_view text) {
        std::string result(text);
        std::transform(result.begin(), result.end(), result.begin(),
            [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
        return result;
    };
    for (int i = 0; i < TextEncodingCount; ++i) {
        if (lower(Encodings[static_cast<std::size_t>(i)].name) == lower(name))
            return static_cast<TextEncoding>(i);
    }
    return std::nullopt;
}

bool isCodeTable(TextEncoding encoding)
{
    return encoding == TextEncoding::Levaja || encoding == TextEncoding::Fargus;
}

bool isDoubleByte(TextEncoding encoding)
{
    return encoding == TextEncoding::Big5 || encoding == TextEncoding::Gbk;
}

std::size_t characterLength(std::string_view text, TextEncoding encoding)
{
    if (text.empty())
        return 0;
    const auto lead = static_cast<unsigned char>(text.front());
    return isDoubleByte(encoding) && lead >= 0x81 && lead <= 0xFE && text.size() >= 2 ? 2 : 1;
}

TextEncoding guessEncoding(std::string_view bytes)
{
    // The first few megabytes tell as much as the whole file, and a file of
    // any size is guessed at once. The sample ends at a line's end, so it
    // cuts no character in two.
    if (bytes.size() > GuessSampleBytes) {
        const std::string_view sample = bytes.substr(0, GuessSampleBytes);
        const auto lineEnd = sample.rfind('\n');
        bytes = lineEnd == std::string_view::npos ? sample : sample.substr(0, lineEnd + 1);
    }
    if (isValidIn(bytes, TextEncoding::Utf8))
        return TextEncoding::Utf8;
    // A few words of Russian or Polish can pair up like Chinese characters;
    // the frequencies of real Chinese text leave no doubt.
    std::optional<ChineseReading> chinese;
    if (looksDoubleByte(bytes)) {
        chinese = bestChineseReading(bytes);
        if (chinese->confidence >= SureConfidence)
            return chinese->encoding;
    }

    const std::string text = withoutDecoration(bytes);
    const auto upperBytes = static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }));
    if (upperBytes > 0 && hasMostlyRussianWords(text)) {
        const RussianReading reading = bestRussianReading(text, upperBytes);
        if (reading.share >= 0.5)
            return reading.encoding;
    }
    // Chinese read as single bytes scatters its letters over many alphabets.
    const LatinReading latin = guessLatinEncoding(text);
    return chinese && !latin.oneAlphabet ? chinese->encoding : latin.encoding;
}

TextEncoding resolveEncoding(TextEncoding encoding, std::string_view bytes)
{
    return encoding == TextEncoding::Guess ? guessEncoding(bytes) : encoding;
}

std::string toUtf8(std::string_view bytes, TextEncoding encoding)
{
    if (isCodeTable(encoding)) {
        const std::string windows1251
            = throughTable(bytes, encoding == TextEncoding::Levaja ? LevajaTable : FargusTable);
        return toUtf8(windows1251, TextEncoding::Windows1251);
    }
    const auto text = toUtf16(bytes, infoOf(encoding).icuName, false);
    return text ? utf16ToUtf8(*text) : std::string();
}

} // namespace crateview
