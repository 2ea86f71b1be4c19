#pragma once

class QWidget;

// Centres a top-level window on the screen it is on (the primary screen when
// it has none yet).
void moveToCenter(QWidget* window);
