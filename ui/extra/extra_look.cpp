/*
 * Helpers shared by the extra windows: labels named for lookup, the version caption and an Esc
 * shortcut that closes any window.
 */
#include "extra_look.h"

#include <QKeySequence>
#include <QLabel>
#include <QShortcut>

#include "core/app_info.h"
#include "ui/latin1.h"

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, const QFont& font) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(FromLatin1(name));
    label->setFont(font);
    return label;
}

QString VersionCaption() {
    return QStringLiteral("Version %1.%2").arg(kVersionMajor).arg(kVersionMinor);
}

// The shortcut is a child of the window, so it goes away with the window.
void CloseOnEscape(QWidget* window) {
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), window);
    escape->setObjectName(QStringLiteral("CloseOnEscape"));
    QObject::connect(escape, &QShortcut::activated, window, &QWidget::close);
}
