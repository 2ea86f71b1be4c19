/*
 * Moves a window so that its whole frame is centred in the available area of its screen, falling
 * back to the primary screen.
 */
#include "lwindowutils.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

void moveToCenter(QWidget* window)
{
    if (!window) {
        return;
    }
    QScreen* screen = window->screen();
    if (!screen) {
        screen = QGuiApplication::primaryScreen();
    }
    if (!screen) {
        return;
    }
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}
