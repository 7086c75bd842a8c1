/*
 * Builds the application's fonts from ordered family lists, so that the first installed family in
 * each list is used, with a style hint for when none of them is installed.
 */
#include "fonts.h"

#include <QStringList>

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
    // Asks font matching for a monospaced face even when every listed family is missing.
    font.setFixedPitch(true);
    return font;
}

QFont WindowFont() {
    // Always the same point size, independent of the desktop's font settings.
    return SansSerifFont(kWindowFontPoints);
}
