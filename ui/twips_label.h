#pragma once

#include <QString>
#include <Qt>

class QLabel;
class QWidget;

// Places a label that sizes itself to its text at a design place in twips.
// A centred or right-aligned label keeps the centre or right edge that its
// design-time caption had, as the caption grows at load.
void PlaceAutoSizeLabel(QLabel* label, int leftTwips, int topTwips, Qt::Alignment alignment = Qt::AlignLeft,
                        const QString& designCaption = {});

// A caption that sizes itself to its text, its top-left corner at a design
// place in twips.
[[nodiscard]] QLabel* AddTwipsLabel(QWidget* parent, const QString& text, int leftTwips, int topTwips);
