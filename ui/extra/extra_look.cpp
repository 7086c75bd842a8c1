#include "extra_look.h"

#include <QKeySequence>
#include <QLabel>
#include <QShortcut>

#include "core/app_info.h"
#include "ui/twips.h"

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, const QFont& font) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setFont(font);
    return label;
}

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
    const int designWidth = label->fontMetrics().horizontalAdvance(designCaption) + 2 * label->margin();
    const int grown = label->width() - designWidth;
    label->move((alignment & Qt::AlignHCenter) ? left - grown / 2 : left - grown, top);
}

QString VersionCaption() {
    return QStringLiteral("Version %1.%2").arg(kVersionMajor).arg(kVersionMinor);
}

void CloseOnEscape(QWidget* window) {
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), window);
    escape->setObjectName(QStringLiteral("CloseOnEscape"));
    QObject::connect(escape, &QShortcut::activated, window, &QWidget::close);
}
