#pragma once
// What every main-window test case starts from: a scratch folder that also
// holds the private viewing folder, scripted dialogs, a launcher that starts
// nothing, and a shown main window that has already greeted the user (the
// greeting has tests of its own).

#include "fakedialogs.h"
#include "fakelauncher.h"
#include "forms/mainform.h"

#include <QSize>
#include <QTemporaryDir>
#include <memory>

class WindowFixture
{
protected:
    // From initTestCase: viewing copies go below the scratch folder, not the
    // machine's; numbers are written in US English.
    void prepareScratchFolder();
    // From init: a fresh window for the next case.
    void openWindow(QSize size = {});
    // From cleanup.
    void closeWindow();
    // A path in the scratch folder, apart for each case.
    QString path(const QString &name) const;

    QTemporaryDir m_dir;
    std::unique_ptr<FakeDialogs> m_dialogs;
    FakeLauncher m_launcher;
    std::unique_ptr<TForm1> m_form;
    int m_case = 0;
};
