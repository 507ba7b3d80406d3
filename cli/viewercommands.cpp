#include "cli/viewercommands.h"

#include "archive/archivepath.h"
#include "cli/commands.h"
#include "cli/entryaccess.h"
#include "cli/terminalhost.h"
#include "platform/filecontent.h"
#include "viewers/acmchannels.h"
#include "viewers/acmwav.h"
#include "viewers/frmfile.h"
#include "viewers/frmimage.h"
#include "viewers/msgfile.h"
#include "viewers/palfile.h"
#include "viewers/pngfile.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace cli {
namespace {

// The readers and converters stop within a few megabytes of Ctrl+C.
bool keepGoing()
{
    return !TerminalHost::interrupted();
}

int interrupted()
{
    std::fprintf(stderr, "Interrupted.\n");
    return ExitInterrupted;
}

int writePicture(const std::string &out, const std::vector<std::uint8_t> &picture)
{
    // An interrupt stopped the work, or came since: nothing is written.
    if (TerminalHost::interrupted())
        return interrupted();
    if (picture.empty() || !platform::replaceFileContent(out, picture.data(), picture.size(), 0666, false)) {
        std::fprintf(stderr, "Cannot write %s.\n", out.c_str());
        return ExitFailed;
    }
    return ExitOk;
}

int failed(const std::string &file, const std::string &why)
{
    std::fprintf(stderr, "%s: %s\n", file.c_str(), why.c_str());
    return ExitFailed;
}

// The first frame exactly as a single-frame viewer reads it; `file` names it in messages.
int convertFirstFrame(const std::string &path, const std::string &file, const std::string &out)
{
    const crateview::TFrmFile frm{path, keepGoing};
    if (TerminalHost::interrupted())
        return interrupted();
    if (frm.error() == crateview::TFrmFile::Error::CannotRead) {
        std::fprintf(stderr, "Cannot read %s.\n", file.c_str());
        return ExitFailed;
    }
    if (!frm.isValid()) {
        std::fprintf(stderr, "%s holds no whole first frame.\n", file.c_str());
        return ExitFailed;
    }
    return writePicture(out,
        pictureKindOf(out) == PictureKind::Bmp ? frm.bmpFile()
                                               : crateview::indexedPng(frm.frameWidth(), frm.frameHeight(),
                                                   frm.pixels(), frm.palette(), false, keepGoing));
}

} // namespace

PictureKind pictureKindOf(std::string name)
{
    for (char &c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (name.ends_with(".bmp"))
        return PictureKind::Bmp;
    return name.ends_with(".png") ? PictureKind::Png : PictureKind::None;
}

int printMsg(const std::string &file, crateview::TextEncoding encoding)
{
    int code = ExitOk;
    const std::optional<EntryFile> source = EntryFile::open(file, code);
    if (!source)
        return code;
    const crateview::MsgFile msg(source->path(), keepGoing);
    if (TerminalHost::interrupted())
        return interrupted();
    if (!msg.isReadable()) {
        std::fprintf(stderr, "Cannot read %s.\n", file.c_str());
        return ExitFailed;
    }
    const std::vector<crateview::MsgRow> rows = msg.rows(encoding, keepGoing);
    std::string out;
    for (const crateview::MsgRow &row : rows) {
        if (TerminalHost::interrupted())
            return interrupted();
        for (const std::string *column : {&row.value, &row.value2, &row.data}) {
            out += crateview::escapeMsgColumn(*column);
            out.push_back(column == &row.data ? '\n' : '\t');
        }
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return std::fflush(stdout) == 0 ? ExitOk : ExitFailed;
}

int convertFrm(const std::string &file, const std::string &out, const FrmOptions &options)
{
    int code = ExitOk;
    const std::optional<EntryFile> source = EntryFile::open(file, code);
    if (!source)
        return code;
    const std::string &path = source->path();
    if (!options.any())
        return convertFirstFrame(path, file, out);

    crateview::Palette palette = crateview::FramePalette;
    if (!options.palette.empty()) {
        const std::optional<EntryFile> palSource = EntryFile::open(options.palette, code);
        if (!palSource)
            return code;
        const auto pal = crateview::readPalFile(palSource->path());
        if (!pal)
            return failed(options.palette, "this is no palette of 256 colours.");
        palette = pal->colours;
    }
    const std::string name = archivepath::diskFileName(path);
    const auto image = crateview::FrmImage::read(path, crateview::FrmImage::directionOfName(name), keepGoing);
    if (TerminalHost::interrupted())
        return interrupted();
    if (!image) {
        std::fprintf(stderr, "Cannot read %s.\n", file.c_str());
        return ExitFailed;
    }

    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
    if (options.sheet) {
        for (const crateview::FrmDirection &direction : image->directions()) {
            if (!direction.allReadable())
                return failed(file, "direction " + std::to_string(direction.number) + ": this frame cannot be read");
        }
        crateview::FrmImage::Sheet sheet = image->sheet(keepGoing);
        if (TerminalHost::interrupted())
            return interrupted();
        if (sheet.pixels.empty())
            return failed(file, "the frames are too large for one sheet.");
        width = sheet.width;
        height = sheet.height;
        pixels = std::move(sheet.pixels);
    } else {
        const int directionNumber = options.direction.value_or(image->directions().front().number);
        const crateview::FrmDirection *direction = image->direction(directionNumber);
        if (!direction)
            return failed(file, "there is no direction " + std::to_string(directionNumber) + " in this file.");
        const int frameIndex = options.frame.value_or(0);
        if (frameIndex < 0 || static_cast<std::size_t>(frameIndex) >= direction->frameCount)
            return failed(file,
                "there is no frame " + std::to_string(frameIndex) + " in direction " + std::to_string(directionNumber)
                    + " (it has " + std::to_string(direction->frameCount) + ").");
        const crateview::FrmFrame &frame = direction->frame(static_cast<std::size_t>(frameIndex));
        if (!frame.readable)
            return failed(file, "this frame cannot be read");
        width = frame.width;
        height = frame.height;
        const auto framePixels = image->pixels(frame);
        pixels.assign(framePixels.begin(), framePixels.end());
    }
    return writePicture(out,
        pictureKindOf(out) == PictureKind::Bmp
            ? crateview::indexedBmp(width, height, pixels, palette, keepGoing)
            : crateview::indexedPng(width, height, pixels, palette, options.transparent, keepGoing));
}

int convertAcm(const std::string &file, const std::string &out, std::optional<int> channels)
{
    int code = ExitOk;
    const std::optional<EntryFile> source = EntryFile::open(file, code);
    if (!source)
        return code;
    const std::optional<std::string> content = platform::readWholeFile(source->path(), UINT64_MAX, keepGoing);
    if (TerminalHost::interrupted())
        return interrupted();
    if (!content) {
        std::fprintf(stderr, "Cannot read %s.\n", file.c_str());
        return ExitFailed;
    }
    const std::span<const std::uint8_t> acm(reinterpret_cast<const std::uint8_t *>(content->data()), content->size());
    const std::optional<crateview::AcmHeader> header = crateview::readAcmHeader(acm);
    if (!header)
        return failed(file, crateview::acmErrorText(crateview::AcmError::NotAcm));

    // The rule for the channel count looks at the entry's name, not at the
    // temporary copy's.
    const std::size_t mark = file.find("::");
    const std::string name = mark == std::string::npos || source->path() == file ? file : file.substr(mark + 2);
    const crateview::AcmChannels used = crateview::acmChannels(name, channels);

    platform::ReplacementFile wav = platform::ReplacementFile::create(out, 0666);
    if (!wav.isOpen()) {
        std::fprintf(stderr, "Cannot write %s.\n%s\n", out.c_str(), std::strerror(wav.error()));
        return ExitFailed;
    }
    const crateview::AcmResult result = crateview::acmToWav(
        acm, used.count, [&](std::span<const std::uint8_t> bytes) { return wav.write(bytes.data(), bytes.size()); },
        keepGoing);
    if (TerminalHost::interrupted())
        return interrupted();
    if (wav.error() != 0) {
        std::fprintf(stderr, "Cannot write %s.\n%s\n", out.c_str(), std::strerror(wav.error()));
        return ExitFailed;
    }
    if (result.error != crateview::AcmError::None)
        return failed(file, crateview::acmErrorText(result.error));
    if (!wav.commit(false)) {
        std::fprintf(stderr, "Cannot write %s.\n%s\n", out.c_str(), std::strerror(wav.error()));
        return ExitFailed;
    }
    const std::uint64_t frames = crateview::acmFrames(header->samples, used.count);
    std::printf("duration\t%.3f s\nchannels\t%s\nrate\t%d Hz\n", static_cast<double>(frames) / header->rate,
        crateview::acmChannelsText(used, header->channels).c_str(), header->rate);
    return std::fflush(stdout) == 0 ? ExitOk : ExitFailed;
}

} // namespace cli
