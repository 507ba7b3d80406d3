#include "cli/viewercommands.h"

#include "cli/commands.h"
#include "platform/filecontent.h"
#include "viewers/codetables.h"
#include "viewers/frmfile.h"
#include "viewers/msgparser.h"
#include "viewers/pngfile.h"

#include <cctype>
#include <cstdio>
#include <optional>
#include <vector>

namespace cli {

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
    const auto bytes = platform::readWholeFile(file);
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
    if (picture.empty() || !platform::replaceFileContent(out, picture.data(), picture.size(), 0666, false)) {
        std::fprintf(stderr, "Cannot write %s.\n", out.c_str());
        return ExitFailed;
    }
    return ExitOk;
}

} // namespace cli
