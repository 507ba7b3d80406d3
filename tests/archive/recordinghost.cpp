#include "recordinghost.h"

#include <regex>

namespace testsupport {

namespace {

const std::regex PercentStatus(R"(status (.*) \[(\d+)%\])");

} // namespace

void RecordingHost::record(std::string call)
{
    calls.push_back(std::move(call));
    if (onEveryCall)
        onEveryCall(calls.size() - 1);
}

std::vector<int> RecordingHost::percentsFor(const std::string &path) const
{
    std::vector<int> percents;
    std::smatch match;
    for (const std::string &call : calls)
        if (std::regex_match(call, match, PercentStatus) && match[1] == path)
            percents.push_back(std::stoi(match[2]));
    return percents;
}

std::vector<std::string> RecordingHost::callsWithoutPercents() const
{
    std::vector<std::string> kept;
    for (const std::string &call : calls)
        if (!std::regex_match(call, PercentStatus))
            kept.push_back(call);
    return kept;
}

void RecordingHost::beginProgress()
{
    ++begins;
    record("begin");
}

void RecordingHost::setCaption(const std::string &text)
{
    caption = text;
    record("caption " + text);
}

void RecordingHost::setStatus(const std::string &text)
{
    statuses.push_back(text);
    record("status " + text);
}

void RecordingHost::setRemaining(const std::string &text)
{
    remaining.push_back(text);
    record("remaining " + text);
}

void RecordingHost::setProgressRange(std::uint32_t max, std::uint32_t step)
{
    rangeMax = max;
    rangeStep = step;
    record("range " + std::to_string(max) + " " + std::to_string(step));
}

void RecordingHost::stepProgress()
{
    ++steps;
    record("step");
}

void RecordingHost::endProgress()
{
    ++ends;
    record("end");
}

void RecordingHost::processMessages()
{
    ++pumps;
    record("pump");
    if (onProcessMessages)
        onProcessMessages(pumps);
}

void RecordingHost::showError(const std::string &message)
{
    const auto lineBreak = message.find('\n');
    errors.push_back(message.substr(0, lineBreak));
    errorDetails.push_back(lineBreak == std::string::npos ? std::string() : message.substr(lineBreak + 1));
    record("error " + errors.back());
}

void RecordingHost::reportSkipped(const std::string &name, const std::string &reason)
{
    skipped.push_back(name);
    skipReasons.push_back(reason);
    record("skipped " + name);
}

ReplaceAnswer RecordingHost::confirmReplace(const std::string &path)
{
    replaceQuestions.push_back(path);
    record("replace " + path);
    return ReplaceAnswer::Yes;
}

} // namespace testsupport
