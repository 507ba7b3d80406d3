#include "cli/viewercommands.h"

#include "cli/commands.h"
#include "viewers/codetables.h"
#include "viewers/frmfile.h"
#include "viewers/msgparser.h"
#include "viewers/pngfile.h"

#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace cli {

namespace {

std::optional<std::string> readWholeFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return std::nullopt;
    return bytes;
}

// Writes beside `path` and renames into place, so a failure never leaves a partial picture.
bool writeWholeFile(const std::string &path, const std::vector<std::uint8_t> &bytes)
{
    std::string temporary = path + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return false;
    // mkstemp makes the file private; a picture is an ordinary file.
    bool ok = ::fchmod(fd, 0644) == 0;
    std::size_t written = 0;
    while (ok && written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        ok = n > 0;
        if (ok)
            written += static_cast<std::size_t>(n);
    }
    ok = ::close(fd) == 0 && ok;
    if (!ok || std::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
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

int printMsg(const std::string &file, const std::string &table)
{
    const auto bytes = readWholeFile(file);
    if (!bytes) {
        std::fprintf(stderr, "Cannot read %s.\n", file.c_str());
        return ExitFailed;
    }
    const auto &codeTable
        = crateview::CodeTableFor(table == "Fargus" ? crateview::CodeTableId::Fargus : crateview::CodeTableId::Levaja);
    std::string out;
    for (const crateview::MsgRow &row : crateview::ParseMsg(*bytes, codeTable)) {
        for (const std::string *column : {&row.value, &row.value2, &row.data}) {
            out += crateview::Cp1251ToUtf8(crateview::EscapeMsgColumn(*column));
            out.push_back(column == &row.data ? '\n' : '\t');
        }
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return std::fflush(stdout) == 0 ? ExitOk : ExitFailed;
}

int convertFrm(const std::string &file, const std::string &out)
{
    const crateview::TFrmFile frm{std::filesystem::path(file)};
    if (frm.error() == crateview::TFrmFile::Error::CannotRead) {
        std::fprintf(stderr, "Cannot read %s.\n", file.c_str());
        return ExitFailed;
    }
    if (!frm.isValid()) {
        std::fprintf(stderr, "%s holds no whole first frame.\n", file.c_str());
        return ExitFailed;
    }
    const std::vector<std::uint8_t> picture = pictureKindOf(out) == PictureKind::Bmp
        ? frm.bmpFile()
        : crateview::IndexedPng(frm.frameWidth(), frm.frameHeight(), frm.pixels(), frm.palette());
    if (picture.empty() || !writeWholeFile(out, picture)) {
        std::fprintf(stderr, "Cannot write %s.\n", out.c_str());
        return ExitFailed;
    }
    return ExitOk;
}

} // namespace cli
