/*
 * Two independent helpers: one centres a window, the other resizes a copy of the application's
 * font.
 */
#include "forms/widgets/formlook.h"

#include <QApplication>
#include <QFont>
#include <QRect>
#include <QScreen>
#include <QWidget>

void CentreOnScreen(QWidget &window)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect frame = window.frameGeometry();
    // Centred in the area left free by panels and taskbars.
    frame.moveCenter(screen->availableGeometry().center());
    window.move(frame.topLeft());
}

QFont DesignFont()
{
    QFont font = QApplication::font();
    font.setPixelSize(11);
    return font;
}
