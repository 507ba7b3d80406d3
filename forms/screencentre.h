#pragma once

class QWidget;

// Moves a window that is about to be shown to the middle of the primary
// screen, wherever its owner is.
void CentreOnScreen(QWidget &window);
