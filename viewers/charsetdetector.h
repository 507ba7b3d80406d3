#pragma once
// ICU's charset detector, asked once for all it recognises in some bytes:
// its recognisers weigh byte and letter statistics per charset and language.

#include <initializer_list>
#include <map>
#include <string>
#include <string_view>

namespace crateview {

// ICU's confidence, 0 to 100, in each charset name it reports for `bytes`
// ("Big5", "GB18030", "windows-1250", "ISO-8859-2" ...), the highest where a
// name comes more than once; empty when ICU fails. ICU looks at the first
// 8 KiB only.
std::map<std::string, int, std::less<>> charsetConfidences(std::string_view bytes);

// The highest of the confidences for these names, 0 for none of them.
int bestConfidence(
    const std::map<std::string, int, std::less<>> &confidences, std::initializer_list<std::string_view> names);

} // namespace crateview
