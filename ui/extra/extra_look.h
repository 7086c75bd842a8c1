#pragma once

#include <QFont>
#include <QString>

class QLabel;
class QWidget;

// Fixed dialog border, title bar with the close box only.
inline constexpr Qt::WindowFlags kFixedDialogFlags = Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint |
                                                     Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                                     Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;

// The windows were designed for "MS Sans Serif", "Verdana" and "Fixedsys".
// Where those are missing, the nearest installed families of similar width
// stand in at the same sizes and styles.
[[nodiscard]] QFont SansSerifFont(double points, bool bold = false);
[[nodiscard]] QFont VerdanaFont(double points, bool bold, bool italic);
[[nodiscard]] QFont FixedPitchFont(double points);

// A label named after its control, in the given font.
[[nodiscard]] QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, const QFont& font);

// Places a label that sizes itself to its text at a design place in twips.
// A centred or right-aligned label keeps the centre or right edge that its
// design-time caption had, as the caption grows at load.
void PlaceAutoSizeLabel(QLabel* label, int leftTwips, int topTwips, Qt::Alignment alignment = Qt::AlignLeft,
                        const QString& designCaption = {});

// "Version 2.1": the program's major and minor version.
[[nodiscard]] QString VersionCaption();
