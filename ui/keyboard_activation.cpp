/*
 * Records on each tracked button whether its last press came from the keyboard or the mouse, using
 * a dynamic property that ActivatedByKeyboard reads back.
 */
#include "keyboard_activation.h"

#include <QAbstractButton>
#include <QEvent>
#include <QKeyEvent>

namespace {

constexpr const char* kProperty = "vkActivatedByKeyboard";

class ActivationTracker : public QObject {
public:
    // The tracker is the button's child, so it goes when the button is destroyed.
    explicit ActivationTracker(QAbstractButton* button) : QObject(button) {
        button->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::KeyPress: {
                const int key = static_cast<QKeyEvent*>(event)->key();
                // Other keys leave the property as it was.
                if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter ||
                    key == Qt::Key_Select)
                    watched->setProperty(kProperty, true);
                break;
            }
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonDblClick:
                watched->setProperty(kProperty, false);
                break;
            default:
                break;
        }
        // The filter only watches: the button still receives every event.
        return false;
    }
};

}  // namespace

void TrackActivation(QAbstractButton* button) {
    new ActivationTracker(button);
}

void MarkKeyboardActivation(QWidget* button) {
    button->setProperty(kProperty, true);
}

bool ActivatedByKeyboard(const QWidget* button) {
    // A button that was never pressed or marked has no property, which reads as false.
    return button != nullptr && button->property(kProperty).toBool();
}
