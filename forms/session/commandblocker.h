#pragma once
// While the engine runs inside a command of the main window, that window takes
// no commands: mouse and key input meant for it, its context menus and the
// shortcuts of its actions are dropped until the run ends. Other windows (the
// progress dialog and the question its Cancel asks) stay live. The window
// itself refuses to close while `running` is set.

#include <QObject>

class QWidget;

class CommandBlocker : public QObject
{
public:
    CommandBlocker(QWidget &window, bool &running);
    ~CommandBlocker() override;
    CommandBlocker(const CommandBlocker &) = delete;
    CommandBlocker &operator=(const CommandBlocker &) = delete;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool belongsToWindow(const QObject *object) const;

    QWidget &m_window;
    bool &m_running;
};
