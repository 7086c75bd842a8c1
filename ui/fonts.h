#pragma once

#include <QFont>

// The windows were designed for "MS Sans Serif", "Verdana" and "Fixedsys".
// Where those are missing, the nearest installed families of similar width
// stand in at the same sizes and styles.
[[nodiscard]] QFont SansSerifFont(double points, bool bold = false);
[[nodiscard]] QFont VerdanaFont(double points, bool bold, bool italic);
[[nodiscard]] QFont FixedPitchFont(double points);

// The point size the window places were drawn for.
inline constexpr double kWindowFontPoints = 8;

// The font of the windows placed in twips. Its size is fixed, whatever the
// desktop's font size: the places are fixed too, and a larger desktop font
// would overrun them. Scale factors and dots per inch enlarge both alike.
[[nodiscard]] QFont WindowFont();
