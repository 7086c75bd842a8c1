#pragma once

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

// Ties a caption label to the box it names, so that a screen reader
// announces the box by its caption rather than by its value. The captions
// carry no '&', so no access key is added.
inline void TieLabel(QLabel* label, QWidget* box) {
    label->setBuddy(box);
    const QString name = label->text().trimmed();
    box->setAccessibleName(name);
    // An editable combo box takes the focus in its line edit.
    if (auto* combo = qobject_cast<QComboBox*>(box); combo && combo->lineEdit())
        combo->lineEdit()->setAccessibleName(name);
}
