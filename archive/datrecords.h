#pragma once
// A reader's own pass over an archive's records, in directory order. Every
// reader (the tree, the list, Find, extraction, check, the CLI) walks with an
// iterator of its own, so no reader moves another's position; records are
// decoded in place from the directory image, which stays valid until the
// archive's directory is read again.

#include "archive/dat2format.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>

// One record as a reader sees it, under the names the design gives the
// current entry.
class DatRecord
{
public:
    DatRecord() = default;
    DatRecord(const dat2format::RecordView &view, std::uint32_t scanIndex) : m_view(view), m_scanIndex(scanIndex) { }

    // The name as listing and extraction give it: a name that holds a zero byte ends there.
    std::string_view EntryName() const { return m_view.displayName(); }
    // The record's flag after the reading rule: a flag of 0 on a record whose
    // two sizes differ reads as 1.
    std::uint8_t EntryPacked() const
    {
        return m_view.packedFlag != 0 ? m_view.packedFlag : m_view.readsAsPacked() ? std::uint8_t(1) : std::uint8_t(0);
    }
    std::uint32_t EntryRealSize() const { return m_view.realSize; }
    std::uint32_t EntryPackedSize() const { return m_view.packedSize; }
    std::uint32_t EntryOffset() const { return m_view.offset; }
    std::uint32_t NameLength() const { return static_cast<std::uint32_t>(m_view.name.size()); }
    // How many records the walk has passed, this one included.
    std::uint32_t ScanIndex() const { return m_scanIndex; }

    // The part of the name directly below `folder`, which the name begins
    // with: a sub-folder with its backslash ("CRITTERS\"), or the file name.
    std::string_view ChildName(std::string_view folder) const;
    // The name up to and including its last backslash; empty at the root.
    std::string_view EntryFolder() const;
    // The name after its last backslash.
    std::string_view EntryFileName() const;

private:
    dat2format::RecordView m_view;
    std::uint32_t m_scanIndex = 0;
};

class DatRecordIterator
{
public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = DatRecord;
    using difference_type = std::ptrdiff_t;
    using pointer = const DatRecord *;
    using reference = const DatRecord &;

    DatRecordIterator() = default;
    DatRecordIterator(const unsigned char *at, std::uint32_t index, std::uint32_t count);

    reference operator*() const { return m_record; }
    pointer operator->() const { return &m_record; }
    DatRecordIterator &operator++();
    DatRecordIterator operator++(int)
    {
        DatRecordIterator before = *this;
        ++*this;
        return before;
    }
    bool operator==(const DatRecordIterator &other) const { return m_index == other.m_index; }

private:
    void decode();

    const unsigned char *m_at = nullptr;
    std::uint32_t m_index = 0;
    std::uint32_t m_count = 0;
    DatRecord m_record;
};

// The records of one directory image, for range-for.
class DatRecords
{
public:
    DatRecords(const unsigned char *image, std::uint32_t count) : m_image(image), m_count(count) { }
    DatRecordIterator begin() const { return {m_image, 0, m_count}; }
    DatRecordIterator end() const { return {nullptr, m_count, m_count}; }
    std::uint32_t size() const { return m_count; }

private:
    const unsigned char *m_image;
    std::uint32_t m_count;
};
