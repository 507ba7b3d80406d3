/*
 * Gives each window test case a fresh main window and its own file names. openWindow clears the
 * stored layout before building the form and raises the case number, which path then puts in front
 * of each name.
 */
#include "windowfixture.h"

#include <QSettings>
#include <QTest>

void WindowFixture::openWindow(QSize size)
{
    ++m_case;
    // Each case starts from a first run's window, whatever the one before left.
    QSettings(QStringLiteral("crateview"), QStringLiteral("crateview")).remove(QStringLiteral("window"));
    m_dialogs = std::make_unique<FakeDialogs>();
    m_form = std::make_unique<TForm1>(*m_dialogs, m_launcher);
    m_form->StartupShown = true;
    if (size.isValid())
        m_form->resize(size);
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
}

void WindowFixture::closeWindow()
{
    // The form was built on the dialogs, so it goes before them.
    m_form.reset();
    m_dialogs.reset();
}

QString WindowFixture::path(const QString &name) const
{
    return m_dir.filePath(QString::number(m_case) + name);
}
