#pragma once
// How the viewer and dialog windows are placed and lettered.

class QFont;
class QWidget;

// Moves a window that is about to be shown to the middle of the primary
// screen, wherever its owner is.
void CentreOnScreen(QWidget &window);

// The application's typeface at the small size the windows were laid out
// for (11 pixels high), so their texts fit the designed sizes.
QFont DesignFont();
