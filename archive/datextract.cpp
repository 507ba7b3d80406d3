// Extraction: walks the directory once, writes every selected entry below a
// disk folder, recreating its folder path, and inflates compressed bodies.

#include "archive/archivepath.h"
#include "archive/bodyreader.h"
#include "archive/datfile.h"
#include "archive/datformat.h"

#include <algorithm>

BodyLocation TDatFile::currentBody() const
{
    BodyLocation where;
    where.packed = m_entryPacked != 0;
    where.realSize = m_entryRealSize;
    where.packedSize = m_entryPackedSize;
    where.offset = m_entryOffset;
    where.dataEnd = static_cast<std::uint32_t>(DataEnd());
    return where;
}

void TDatFile::ensureFolder(const std::string &folder)
{
    if (std::find(m_madeFolders.rbegin(), m_madeFolders.rend(), folder) != m_madeFolders.rend())
        return;
    // Every missing level from the top down; a failure shows up when the file cannot be created.
    for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        platform::makeDirectory(folder.substr(0, slash));
        if (slash == std::string::npos)
            break;
    }
    m_madeFolders.push_back(folder);
}

std::string TDatFile::ExtractFiles(std::vector<std::string> *selection, const std::string &destFolder)
{
    m_errorPending = false;
    m_cancelRequested = false;
    m_madeFolders.clear();
    m_lastExtraction = {};
    if (!checkUsable())
        return destFolder + archivepath::DiskSeparator;
    // A "to all" answer holds for the rest of the run.
    ReplaceAnswer replaceAll = ReplaceAnswer::Yes;
    bool askBeforeReplacing = true;
    const std::size_t n = selection ? selection->size() : 0;

    m_host.beginProgress();
    m_host.setCaption("Extract file(s)");
    m_host.setStatus("Preparing to extract ...");

    std::uint32_t total = 0;
    if (n == 0) {
        total = m_fileCount;
    } else {
        for (const std::string &item : *selection) {
            ResetScan();
            while (FindNext(item, false))
                ++total;
        }
    }
    const std::uint32_t step = total / 25 + 1;
    m_host.setProgressRange(total, step);

    const bool toTempFolder = !m_host.tempFolder().empty() && destFolder == m_host.tempFolder();
    std::string lastName;
    std::uint32_t visited = 0;
    ResetScan();
    while (FindNext("", true)) {
        ++visited;
        if (n != 0) {
            const auto item = std::find_if(selection->begin(), selection->end(),
                [this](const std::string &s) { return m_entryName.compare(0, s.size(), s) == 0; });
            if (item == selection->end())
                continue;
            m_host.setStatus(m_entryName);
            lastName = m_entryName;
            // A file item is taken once, at its first match.
            if (item->find('.') != std::string::npos)
                selection->erase(item);
        }
        if (visited % step == 0)
            m_host.stepProgress();

        const auto outputPath = archivepath::diskPathBelow(destFolder, m_entryName);
        if (!outputPath) {
            m_host.reportSkipped(m_entryName, "leads outside the destination");
            continue;
        }
        ensureFolder(*archivepath::diskFolderBelow(destFolder, m_entryName));
        m_host.processMessages();
        if (askBeforeReplacing && !toTempFolder && platform::fileExists(*outputPath)) {
            ReplaceAnswer answer = replaceAll;
            if (answer == ReplaceAnswer::Yes)
                answer = m_host.confirmReplace(*outputPath);
            if (answer == ReplaceAnswer::YesToAll)
                askBeforeReplacing = false;
            if (answer == ReplaceAnswer::NoToAll)
                replaceAll = ReplaceAnswer::NoToAll;
            if (answer == ReplaceAnswer::Cancel) {
                m_cancelRequested = true;
                break;
            }
            if (answer == ReplaceAnswer::No || answer == ReplaceAnswer::NoToAll)
                continue;
        }
        ExtractEntry(*outputPath, toTempFolder);
        if (m_errorPending || m_cancelRequested)
            break;
    }
    m_host.endProgress();

    if (lastName.empty())
        return destFolder + archivepath::DiskSeparator;
    return archivepath::diskPathBelow(destFolder, lastName).value_or(destFolder + archivepath::DiskSeparator);
}

void TDatFile::ExtractEntry(const std::string &outputPath, bool toTempFolder)
{
    const Body body = readBody(m_archive, currentBody(), m_ioBuffer.get(), [this, &outputPath](std::uint32_t percent) {
        m_host.setStatus(outputPath + " [" + std::to_string(percent) + "%]");
    });
    switch (body.state) {
    case BodyState::NoMemory:
        return fail(ErrNoMemory);
    case BodyState::SetupFailed:
    case BodyState::Unreadable:
        return fail(ErrFatal);
    case BodyState::Sound:
    case BodyState::Damaged:
        break;
    }

    // Created only now that the whole entry is in memory, so a failed read
    // leaves an existing file of that name untouched.
    platform::File output = platform::createReplacing(outputPath, toTempFolder);
    if (!output.isOpen())
        return fail(ErrCannotCreateOutput);
    if (!output.write(body.content.get(), m_entryRealSize))
        return fail(ErrCannotWriteOutput);
    ++m_lastExtraction.files;
    m_lastExtraction.bytes += m_entryRealSize;
    if (body.state == BodyState::Damaged)
        fail(ErrFatal);
}

std::string TDatFile::VerifyEntry()
{
    const Body body = readBody(m_archive, currentBody(), m_ioBuffer.get());
    switch (body.state) {
    case BodyState::Sound:
        return {};
    case BodyState::Damaged:
        return "compressed body is damaged: it does not inflate to exactly its real size, or its checksum does not "
               "match";
    case BodyState::Unreadable:
        return "body lies outside the data area, claims a real size it cannot hold, or cannot be read";
    case BodyState::NoMemory:
        return datErrorMessage(ErrNoMemory);
    case BodyState::SetupFailed:
        return datErrorMessage(ErrFatal);
    }
    return {};
}
