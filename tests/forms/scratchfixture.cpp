#include "scratchfixture.h"

#include <QLocale>
#include <QTest>

void ScratchFixture::prepareScratchFolder()
{
    QVERIFY(m_dir.isValid());
    qputenv("TMPDIR", m_dir.path().toLocal8Bit());
    // Numbers are written the way the tests expect them.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}
