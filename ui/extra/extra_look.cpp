#include "extra_look.h"

#include <QLabel>

#include "core/app_info.h"
#include "ui/twips.h"

namespace {

QFont MakeFont(const QStringList& families, QFont::StyleHint hint, double points, bool bold, bool italic) {
    QFont font;
    font.setFamilies(families);
    font.setStyleHint(hint);
    font.setPointSizeF(points);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

}  // namespace

QFont SansSerifFont(double points, bool bold) {
    // Narrow faces first: DejaVu Sans is much wider than the design font and
    // would overrun the designed places.
    return MakeFont({"MS Sans Serif", "Microsoft Sans Serif", "Arial", "Liberation Sans",
                     "DejaVu Sans Condensed", "DejaVu Sans"},
                    QFont::SansSerif, points, bold, false);
}

QFont VerdanaFont(double points, bool bold, bool italic) {
    return MakeFont({"Verdana", "DejaVu Sans", "Bitstream Vera Sans"}, QFont::SansSerif, points, bold,
                    italic);
}

QFont FixedPitchFont(double points) {
    QFont font = MakeFont({"Fixedsys", "Consolas", "DejaVu Sans Mono", "Liberation Mono", "Courier New"},
                          QFont::TypeWriter, points, false, false);
    font.setFixedPitch(true);
    return font;
}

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
