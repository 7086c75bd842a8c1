#pragma once

class QWidget;

// A window opens whole on the available area (the screen less its panels) of
// the screen it belongs to. One larger than that area is made smaller, down
// to its minimum size, and its content scrolls or scales; one that reaches
// past an edge is moved in, the middle kept where it can be. A window that
// fits opens exactly where and as large as it would anyway.

// Fits the window now, and again each time it is shown, once the window
// manager's frame is known.
void KeepOnScreen(QWidget* window);

// Fits the window now; the frame is estimated until the window has one.
void FitOnScreen(QWidget* window);
