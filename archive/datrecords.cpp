/*
 * Cuts a record's displayed name at its backslashes, and steps an iterator through variable-length
 * records in a directory image. The iterator holds a decoded copy of its current record, so both
 * construction and each step end in decode().
 */
#include "archive/datrecords.h"

std::string_view DatRecord::ChildName(std::string_view folder) const
{
    const std::string_view name = EntryName();
    // Only the length is checked here; the caller must pass a folder that the name begins with.
    if (name.size() < folder.size())
        return {};
    const std::string_view rest = name.substr(folder.size());
    const auto slash = rest.find('\\');
    // Folder "ART\" and name "ART\CRITTERS\A.FRM" give "CRITTERS\".
    return slash == std::string_view::npos ? rest : rest.substr(0, slash + 1);
}

std::string_view DatRecord::EntryFolder() const
{
    const std::string_view name = EntryName();
    const auto slash = name.find_last_of('\\');
    return slash == std::string_view::npos ? std::string_view() : name.substr(0, slash + 1);
}

std::string_view DatRecord::EntryFileName() const
{
    const std::string_view name = EntryName();
    const auto slash = name.find_last_of('\\');
    return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

DatRecordIterator::DatRecordIterator(const unsigned char *at, std::uint32_t index, std::uint32_t count)
    : m_at(at), m_index(index), m_count(count)
{
    decode();
}

DatRecordIterator &DatRecordIterator::operator++()
{
    // The record's own size tells where the next one starts. An iterator at the end must not be
    // advanced, because this read comes before decode() tests the count.
    m_at += dat2format::readRecord(m_at).recordSize();
    ++m_index;
    decode();
    return *this;
}

void DatRecordIterator::decode()
{
    // The end holds no record: nothing past the image is read.
    if (m_index < m_count)
        m_record = DatRecord(dat2format::readRecord(m_at), m_index + 1);
}
