#pragma once
// What every window test starts from: a scratch folder of its own, which also
// takes the temporary files (the private viewing folder among them), and
// numbers written in US English. The user's home and settings are out of
// reach before this runs: the shared main (windowtestmain.cpp) sees to that.

#include <QTemporaryDir>

class ScratchFixture
{
protected:
    // From initTestCase.
    void prepareScratchFolder();

    QTemporaryDir m_dir;
};
