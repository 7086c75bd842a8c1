#pragma once

#include <QDialog>
#include <QLabel>
#include <QString>
#include <string>

#include "ui/fonts.h"
#include "ui/latin1.h"
#include "ui/screen_fit.h"
#include "ui/twips.h"
#include "ui/twips_label.h"
#include "ui/window_flags.h"

// Places are designed in twips (ui/twips.h converts them for the screen).
namespace preset_dialogs {

inline void PlaceInTwips(QWidget* control, int left, int top, int width, int height) {
    const QWidget* w = control->parentWidget();
    control->setGeometry(TwipsToPixels(left, w), TwipsToPixels(top, w), TwipsToPixels(width, w),
                         TwipsToPixels(height, w));
}

// A fixed dialog border, no minimise or maximise button, the client area in twips,
// and the outer corner 400 twips right of and below the owner's.
inline void SetUpPresetDialog(QDialog* dialog, QWidget* owner, const char* title, int width, int height) {
    dialog->setWindowTitle(FromLatin1(title));
    dialog->setFont(WindowFont());
    dialog->setWindowFlags(kFixedDialogFlags);
    dialog->setFixedSize(TwipsToPixels(width, dialog), TwipsToPixels(height, dialog));
    if (owner) {
        const QPoint offset(TwipsToPixels(400, dialog), TwipsToPixels(400, dialog));
        dialog->move(owner->frameGeometry().topLeft() + offset);
    }
    KeepOnScreen(dialog);
}

}  // namespace preset_dialogs
