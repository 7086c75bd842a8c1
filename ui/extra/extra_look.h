#pragma once

#include <QString>

#include "ui/fonts.h"

class QLabel;
class QWidget;

// Fixed dialog border, title bar with the close box only.
inline constexpr Qt::WindowFlags kFixedDialogFlags = Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint |
                                                     Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                                     Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;

// A label named after its control, in the given font.
[[nodiscard]] QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, const QFont& font);

// "Version 2.1": the program's major and minor version.
[[nodiscard]] QString VersionCaption();

// Esc closes the window, as it closes a dialog.
void CloseOnEscape(QWidget* window);
