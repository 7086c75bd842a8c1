#pragma once

#include <QString>

#include "ui/fonts.h"

class QLabel;
class QWidget;

// A label named after its control, in the given font.
[[nodiscard]] QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, const QFont& font);

// "Version 2.1": the program's major and minor version.
[[nodiscard]] QString VersionCaption();

// Esc closes the window, as it closes a dialog.
void CloseOnEscape(QWidget* window);
