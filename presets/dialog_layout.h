#pragma once

#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QString>
#include <cmath>
#include <string>

namespace preset_dialogs {

// Places are designed in twips, 15 to the pixel at 96 dpi; scaled for the screen's logical dpi.
inline int PresetTwips(int twips, const QWidget* widget) {
    const QScreen* screen = widget && widget->screen() ? widget->screen() : QGuiApplication::primaryScreen();
    const double dpi = screen && screen->logicalDotsPerInch() > 0 ? screen->logicalDotsPerInch() : 96.0;
    return static_cast<int>(std::lround(twips * dpi / 1440.0));
}

inline void PlaceInTwips(QWidget* control, int left, int top, int width, int height) {
    const QWidget* w = control->parentWidget();
    control->setGeometry(PresetTwips(left, w), PresetTwips(top, w), PresetTwips(width, w),
                         PresetTwips(height, w));
}

// A label sizes itself to its text; only its corner is given.
inline QLabel* AddLabel(QWidget* parent, const char* text, int left, int top) {
    auto* label = new QLabel(QString::fromLatin1(text), parent);
    label->move(PresetTwips(left, parent), PresetTwips(top, parent));
    label->adjustSize();
    return label;
}

// A fixed dialog border, no minimise or maximise button, the client area in twips,
// and the outer corner 400 twips right of and below the owner's.
inline void SetUpPresetDialog(QDialog* dialog, QWidget* owner, const char* title, int width, int height) {
    dialog->setWindowTitle(QString::fromLatin1(title));
    dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                           Qt::MSWindowsFixedSizeDialogHint);
    dialog->setFixedSize(PresetTwips(width, dialog), PresetTwips(height, dialog));
    if (owner) {
        const QPoint offset(PresetTwips(400, dialog), PresetTwips(400, dialog));
        dialog->move(owner->frameGeometry().topLeft() + offset);
    }
}

inline QString FromLatin1(const std::string& text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}
inline std::string ToLatin1(const QString& text) {
    return text.toLatin1().toStdString();
}

}  // namespace preset_dialogs
