#pragma once
// A Fallout 1 entry's content as the input of an import, so that it is
// compressed exactly as a disk file would be. A stored body is read as it
// stands; an LZSS body is decoded as it is read, a small piece of packed bytes
// at a time, and decoded afresh when the import reads it again from its
// start: memory stays bounded whatever its size.

#include "archive/bodydeflate.h"
#include "archive/bodyreader.h"
#include "archive/lzss.h"

#include <memory>
#include <vector>

class Dat1EntryInput : public bodydeflate::Input
{
public:
    // `where` is a body that has been found sound.
    Dat1EntryInput(const platform::File &archive, const BodyLocation &where);

    std::optional<std::size_t> readSomeAt(void *buffer, std::size_t length, std::uint64_t offset) override;

private:
    void restart();
    // Decodes the next piece of packed bytes; false when they cannot be read.
    bool decodeMore();

    const platform::File &m_archive;
    BodyLocation m_where;
    std::unique_ptr<lzss::Decoder> m_decoder;
    std::uint32_t m_packedRead = 0;
    bool m_ended = false;
    // Decoded bytes not read yet; the first of them lies at m_position.
    std::vector<unsigned char> m_decoded;
    std::size_t m_start = 0;
    std::uint64_t m_position = 0;
    std::vector<unsigned char> m_packed;
};
