// The main of every window test executable. Before Qt or any test starts,
// the home folder is a scratch folder of this run, and the program's settings
// are a file in it (on Windows they would be the registry's, which every
// test run shares), so no test can read or write the user's own settings (the
// recent archives, the file dialog's state): whatever the tests leave there
// goes with the folder.

#include "windowtest.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <cstdio>
#include <gtest/gtest.h>

namespace {

// Failures that the archive tests' support code (ArchiveBuilder, the file
// helpers) reports through GoogleTest fail the Qt test case running.
class FailRunningQtTest : public ::testing::EmptyTestEventListener
{
    void OnTestPartResult(const ::testing::TestPartResult &result) override
    {
        if (result.failed())
            QTest::qFail(result.summary(), result.file_name() ? result.file_name() : "", result.line_number());
    }
};

} // namespace

int main(int argc, char *argv[])
{
    if (windowTest.first && !windowTest.first())
        return 1;
    const QTemporaryDir home;
    if (!home.isValid()) {
        std::fprintf(stderr, "no scratch folder for the home folder: %s\n", qPrintable(home.errorString()));
        return 1;
    }
    qputenv("HOME", QFile::encodeName(home.path()));
    // Qt finds settings, data and caches below the home folder when these are unset.
    for (const char *variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        qunsetenv(variable);
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, home.path());
    ::testing::UnitTest::GetInstance()->listeners().Append(new FailRunningQtTest);
    return windowTest.run(argc, argv);
}
