/*
 * Shows a Markdown guide, read from the program's own resources, in a text browser that fills a
 * top-level window.
 */
#include "forms/dialogs/helpwindow.h"

#include <QFile>
#include <QTextBrowser>
#include <QVBoxLayout>

// Resources of a static library must be registered by name, outside any namespace.
static void registerGuide()
{
    Q_INIT_RESOURCE(help);
}

HelpWindow::HelpWindow(QWidget *owner) : QWidget(owner, Qt::Window), m_browser(new QTextBrowser(this))
{
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(QStringLiteral("Crateview Help"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_browser);
    m_browser->setObjectName(QStringLiteral("HelpText"));
    m_browser->setOpenExternalLinks(true);
    // The resource must be registered before the file is opened, because a ":/" path resolves only
    // among registered resources.
    registerGuide();
    QFile guide(QStringLiteral(":/help/guide.md"));
    // If the open fails, the window still appears, with an empty browser.
    if (guide.open(QIODevice::ReadOnly))
        m_browser->setMarkdown(QString::fromUtf8(guide.readAll()));
    resize(560, 600);
}
