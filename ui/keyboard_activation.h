#pragma once

class QAbstractButton;
class QWidget;

// Whether a button was last pressed from the keyboard (Space, Enter) or with
// the mouse. What it opens then appears where the operator looks: at the
// button after a key, at the pointer after a click.

// Follows the button's key and mouse presses from now on.
void TrackActivation(QAbstractButton* button);
// For a key that another handler turns into a click of the button.
void MarkKeyboardActivation(QWidget* button);
[[nodiscard]] bool ActivatedByKeyboard(const QWidget* button);
