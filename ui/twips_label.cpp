/*
 * Places self-sizing labels at design places in twips.
 */
#include "twips_label.h"

#include <QLabel>

#include "twips.h"

void PlaceAutoSizeLabel(QLabel* label, int leftTwips, int topTwips, Qt::Alignment alignment,
                        const QString& designCaption) {
    label->setAlignment(alignment | Qt::AlignTop);
    label->adjustSize();
    const int left = TwipsToPixels(leftTwips, label);
    const int top = TwipsToPixels(topTwips, label);
    if (designCaption.isEmpty() || (alignment & Qt::AlignLeft)) {
        label->move(left, top);
        return;
    }
    // The width the design caption would take in the current font, margins included.
    const int designWidth = label->fontMetrics().horizontalAdvance(designCaption) + 2 * label->margin();
    // Example: text 20 pixels wider than the design caption moves a centred label 10 pixels left,
    // a right-aligned one 20.
    const int grown = label->width() - designWidth;
    label->move((alignment & Qt::AlignHCenter) ? left - grown / 2 : left - grown, top);
}

QLabel* AddTwipsLabel(QWidget* parent, const QString& text, int leftTwips, int topTwips) {
    auto* label = new QLabel(text, parent);
    PlaceAutoSizeLabel(label, leftTwips, topTwips);
    return label;
}
