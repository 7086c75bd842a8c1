/*
 * Draws a non-editable combo box with its current entry elided in the middle to fit the edit
 * field, and sets the tool tip to the whole entry only while it is cut. TextWidth gives the room,
 * ShownText the elided text, and Elided compares the two. UpdateToolTip runs again on index, size,
 * font and style changes, since each of them can change whether the entry fits.
 */
#include "eliding_combo.h"

#include <QEvent>
#include <QStyleOptionComboBox>
#include <QStylePainter>

namespace {

// The style draws the label one pixel inside the edit field on either side.
constexpr int kLabelInsetPixels = 2;

}  // namespace

ElidingComboBox::ElidingComboBox(QWidget* parent) : QComboBox(parent) {
    connect(this, &QComboBox::currentIndexChanged, this, &ElidingComboBox::UpdateToolTip);
}

int ElidingComboBox::TextWidth() const {
    QStyleOptionComboBox option;
    initStyleOption(&option);
    const QRect field =
        style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    return field.width() - kLabelInsetPixels;
}

QString ElidingComboBox::ShownText() const {
    return fontMetrics().elidedText(currentText(), Qt::ElideMiddle, TextWidth());
}

void ElidingComboBox::SetEntryToolTip(bool on) {
    m_entryToolTip = on;
    UpdateToolTip();
}

void ElidingComboBox::UpdateToolTip() {
    // With the entry tool tip off, the tool tip is left alone for the owner; with it on, an entry
    // that fits clears any earlier tool tip.
    if (m_entryToolTip) setToolTip(Elided() ? currentText() : QString());
}

void ElidingComboBox::paintEvent(QPaintEvent* event) {
    // An editable box keeps Qt's own painting, because its line edit draws the text.
    if (isEditable()) {
        QComboBox::paintEvent(event);
        return;
    }
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    // The frame and arrow are drawn from the unchanged option; only the label gets the elided
    // text.
    option.currentText = ShownText();
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

void ElidingComboBox::resizeEvent(QResizeEvent* event) {
    QComboBox::resizeEvent(event);
    UpdateToolTip();
}

void ElidingComboBox::changeEvent(QEvent* event) {
    QComboBox::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) UpdateToolTip();
}
