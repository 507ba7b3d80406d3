#pragma once
// What every main-window test case starts from: the scratch folder, scripted
// dialogs, a launcher that starts nothing, and a shown main window that has
// already greeted the user (the greeting has tests of its own).

#include "fakedialogs.h"
#include "fakelauncher.h"
#include "forms/mainform.h"
#include "scratchfixture.h"

#include <QSize>
#include <memory>

class WindowFixture : public ScratchFixture
{
protected:
    // From init: a fresh window for the next case.
    void openWindow(QSize size = {});
    // From cleanup.
    void closeWindow();
    // A path in the scratch folder, apart for each case.
    QString path(const QString &name) const;

    std::unique_ptr<FakeDialogs> m_dialogs;
    FakeLauncher m_launcher;
    std::unique_ptr<TForm1> m_form;
    int m_case = 0;
};
