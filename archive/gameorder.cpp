#include "archive/gameorder.h"

#include <algorithm>

namespace gameorder {

namespace {

unsigned char folded(unsigned char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

} // namespace

int compareNames(std::string_view a, std::string_view b)
{
    const std::size_t length = std::max(a.size(), b.size());
    for (std::size_t i = 0; i <= length; ++i) {
        const unsigned char ca = folded(i < a.size() ? static_cast<unsigned char>(a[i]) : 0);
        const unsigned char cb = folded(i < b.size() ? static_cast<unsigned char>(b[i]) : 0);
        if (ca != cb)
            return ca < cb ? -1 : 1;
        if (ca == 0)
            return 0;
    }
    return 0;
}

std::string matchKey(std::string_view name)
{
    std::string key(name);
    for (char &c : key)
        c = matchFold(c);
    return key;
}

char matchFold(char c)
{
    return c == '/' ? '\\' : static_cast<char>(folded(static_cast<unsigned char>(c)));
}

bool beginsAsMatched(std::string_view name, std::string_view prefix)
{
    return name.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), name.begin(), [](char a, char b) {
        return matchFold(a) == matchFold(b);
    });
}

bool matchLess(std::string_view a, std::string_view b)
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return static_cast<unsigned char>(matchFold(x)) < static_cast<unsigned char>(matchFold(y));
    });
}

void sortForGame(std::vector<dat2format::DatEntry> &records)
{
    std::stable_sort(records.begin(), records.end(),
        [](const dat2format::DatEntry &a, const dat2format::DatEntry &b) { return compareNames(a.name, b.name) < 0; });
}

bool gameFinds(const std::vector<std::string_view> &names, std::string_view name)
{
    // The C library's bsearch: halve the range by the middle element's order.
    std::size_t low = 0;
    std::size_t high = names.size();
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        const int order = compareNames(name, names[middle]);
        if (order == 0)
            return true;
        if (order < 0)
            high = middle;
        else
            low = middle + 1;
    }
    return false;
}

} // namespace gameorder
