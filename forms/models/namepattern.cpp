/*
 * Matches archive names against a search pattern that is folded once, when it is made; names are
 * folded character by character during the match. The match covers the whole text it is given, so
 * a pattern without wildcards gets a star at each end.
 */
#include "forms/models/namepattern.h"

namespace {

// Only ASCII letters are folded; other bytes compare as they are.
char folded(char c)
{
    if (c >= 'A' && c <= 'Z')
        return static_cast<char>(c - 'A' + 'a');
    return c == '/' ? '\\' : c;
}

// Wildcard match that returns to the last `*` on a mismatch: linear in the
// name for each star, never exponential.
bool wildcardMatch(std::string_view pattern, std::string_view name)
{
    std::size_t p = 0;
    std::size_t n = 0;
    std::size_t starAt = std::string_view::npos;
    std::size_t resumeAt = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == folded(name[n]))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starAt = p++;
            resumeAt = n;
        } else if (starAt != std::string_view::npos) {
            // Lets the star take one more character and tries again. With "*ab" on "aab", the
            // first try fails at the second "a"; the star then takes one "a" and "ab" fits the
            // rest.
            p = starAt + 1;
            n = ++resumeAt;
        } else {
            return false;
        }
    }
    // Stars left over may stand for nothing.
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

} // namespace

NamePattern::NamePattern(std::string_view pattern)
{
    for (const char c : pattern)
        m_pattern.push_back(folded(c));
    m_wholePath = m_pattern.find('\\') != std::string::npos;
    // "Door" becomes "*door*", while "door*" stays as it is and finds only names that begin so. An
    // empty pattern is not wrapped, so it matches nothing instead of everything.
    if (!m_pattern.empty() && m_pattern.find_first_of("*?") == std::string::npos)
        m_pattern = '*' + m_pattern + '*';
}

bool NamePattern::matches(std::string_view archiveName) const
{
    if (m_pattern.empty())
        return false;
    if (!m_wholePath) {
        const auto slash = archiveName.find_last_of("\\/");
        if (slash != std::string_view::npos)
            archiveName.remove_prefix(slash + 1);
    }
    return wildcardMatch(m_pattern, archiveName);
}
