/*
 * Puts a test's archive on disk and opens it, with the first open and every later one going
 * through the same reopen step.
 */
#include "archivefixture.h"

namespace testsupport {

// Relies on `scratch` being declared before `path`, as members are built in declaration order.
ArchiveFixture::ArchiveFixture(const std::string &archiveName) : path(scratch.at(archiveName)) { }

TDatFile &ArchiveFixture::open(const ArchiveBuilder &builder)
{
    builder.writeTo(path);
    return reopen();
}

TDatFile &ArchiveFixture::reopen()
{
    archive.reset();
    archive = std::make_unique<TDatFile>(path, 1, host);
    EXPECT_FALSE(archive->ErrorPending());
    return *archive;
}

std::string ArchiveFixture::diskFile(const std::string &relative, const std::string &content) const
{
    writeFile(scratch.at(relative), content);
    return scratch.at(relative);
}

} // namespace testsupport
