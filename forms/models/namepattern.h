#pragma once
// What Edit > Find looks for. `*` stands for any run of characters and `?`
// for one; letters match in either case, and `/` is the same as `\`. A
// pattern without a wildcard finds the names that contain it. A pattern
// without a separator looks at the file name alone, one with a separator at
// the whole archive path.

#include <string>
#include <string_view>

class NamePattern
{
public:
    explicit NamePattern(std::string_view pattern);

    bool matches(std::string_view archiveName) const;
    bool empty() const { return m_pattern.empty(); }

private:
    std::string m_pattern;
    bool m_wholePath = false;
};
