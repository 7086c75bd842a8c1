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

// Places a label that sizes itself to its text at a design place in twips.
// A centred or right-aligned label keeps the centre or right edge that its
// design-time caption had, as the caption grows at load.
void PlaceAutoSizeLabel(QLabel* label, int leftTwips, int topTwips, Qt::Alignment alignment = Qt::AlignLeft,
                        const QString& designCaption = {});

// "Version 2.1": the program's major and minor version.
[[nodiscard]] QString VersionCaption();

// Esc closes the window, as it closes a dialog.
void CloseOnEscape(QWidget* window);
