#include "platform/desktop/refocusingdialogs.h"

#include <QDialog>

namespace desktop {

RefocusingDialogs::RefocusingDialogs(UserDialogs &inner, QWidget &home) : m_inner(inner), m_home(home) { }

void RefocusingDialogs::refocus(QWidget *parent)
{
    // The question may have closed the window it came from.
    const QPointer<QWidget> window = parent ? parent->window() : &m_home;
    if (!window || !window->isVisible())
        return;
    window->activateWindow();
}

QString RefocusingDialogs::openFileName(QWidget *parent, const QString &filter, const QString &startFolder)
{
    const QPointer<QWidget> from = parent;
    QString answer = m_inner.openFileName(parent, filter, startFolder);
    refocus(from);
    return answer;
}

QStringList RefocusingDialogs::openFileNames(QWidget *parent, const QString &filter, const QString &startFolder)
{
    const QPointer<QWidget> from = parent;
    QStringList answer = m_inner.openFileNames(parent, filter, startFolder);
    refocus(from);
    return answer;
}

QString RefocusingDialogs::saveFileName(QWidget *parent, const QString &filter)
{
    const QPointer<QWidget> from = parent;
    QString answer = m_inner.saveFileName(parent, filter);
    refocus(from);
    return answer;
}

QString RefocusingDialogs::existingFolder(QWidget *parent, const QString &title, const QString &startFolder)
{
    const QPointer<QWidget> from = parent;
    QString answer = m_inner.existingFolder(parent, title, startFolder);
    refocus(from);
    return answer;
}

QMessageBox::StandardButton RefocusingDialogs::message(QWidget *parent, const MessageRequest &request)
{
    const QPointer<QWidget> from = parent;
    const QMessageBox::StandardButton answer = m_inner.message(parent, request);
    refocus(from);
    return answer;
}

int RefocusingDialogs::exec(QDialog &dialog)
{
    const QPointer<QWidget> from = dialog.parentWidget();
    const int result = m_inner.exec(dialog);
    refocus(from);
    return result;
}

} // namespace desktop
