/*
 * Asks ICU for its charset guesses on some bytes and folds them into a map from name to highest
 * confidence, which can then be queried for a group of names.
 */
#include "viewers/charsetdetector.h"

#include <unicode/ucsdet.h>

#include <algorithm>
#include <memory>

namespace crateview {
namespace {

struct DetectorCloser {
    void operator()(UCharsetDetector *detector) const { ucsdet_close(detector); }
};

} // namespace

std::map<std::string, int, std::less<>> charsetConfidences(std::string_view bytes)
{
    std::map<std::string, int, std::less<>> confidences;
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<UCharsetDetector, DetectorCloser> detector(ucsdet_open(&status));
    if (U_FAILURE(status))
        return confidences;
    ucsdet_setText(detector.get(), bytes.data(), static_cast<int32_t>(bytes.size()), &status);
    int32_t count = 0;
    // The matches and their names belong to the detector, so they are used only while it is open;
    // the map copies each name.
    const UCharsetMatch **matches = ucsdet_detectAll(detector.get(), &count, &status);
    for (int32_t i = 0; U_SUCCESS(status) && i < count; ++i) {
        const char *name = ucsdet_getName(matches[i], &status);
        const int confidence = ucsdet_getConfidence(matches[i], &status);
        if (U_SUCCESS(status)) {
            // A new name starts at 0, so max also serves its first entry.
            int &best = confidences[name];
            best = std::max(best, confidence);
        }
    }
    return confidences;
}

int bestConfidence(
    const std::map<std::string, int, std::less<>> &confidences, std::initializer_list<std::string_view> names)
{
    int best = 0;
    for (const std::string_view name : names) {
        // std::less<> lets the map be searched by string_view without building a std::string.
        const auto found = confidences.find(name);
        if (found != confidences.end())
            best = std::max(best, found->second);
    }
    return best;
}

} // namespace crateview
