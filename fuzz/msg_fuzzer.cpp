// Feeds arbitrary bytes to the .msg parser in every encoding, as the viewers
// and `crateview-cli msg` use it: parse, convert each column for showing, and
// escape it for one output line.

#include "viewers/msgparser.h"
#include "viewers/textencoding.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    for (int index = 0; index < crateview::TextEncodingCount; ++index) {
        const crateview::TextEncoding encoding
            = crateview::resolveEncoding(static_cast<crateview::TextEncoding>(index), bytes);
        const crateview::TextEncoding shownAs
            = crateview::isCodeTable(encoding) ? crateview::TextEncoding::Windows1251 : encoding;
        for (const crateview::MsgRow &row : crateview::parseMsg(bytes, encoding)) {
            for (const std::string *column : {&row.value, &row.value2, &row.data})
                crateview::escapeMsgColumn(crateview::toUtf8(*column, shownAs));
        }
    }
    return 0;
}
