#include "forms/session/commandblocker.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

CommandBlocker::CommandBlocker(QWidget &window, bool &running) : m_window(window), m_running(running)
{
    m_running = true;
    QCoreApplication::instance()->installEventFilter(this);
}

CommandBlocker::~CommandBlocker()
{
    QCoreApplication::instance()->removeEventFilter(this);
    m_running = false;
}

bool CommandBlocker::belongsToWindow(const QObject *object) const
{
    if (const auto *widget = qobject_cast<const QWidget *>(object))
        return widget->window() == &m_window;
    // Actions and shortcuts: owned somewhere below the window.
    for (const QObject *owner = object; owner; owner = owner->parent())
        if (owner == &m_window)
            return true;
    return false;
}

bool CommandBlocker::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
        return belongsToWindow(watched);
    default:
        return false;
    }
}
