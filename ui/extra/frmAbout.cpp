/*
 * Builds the about box as a fixed-size dialog whose controls are placed at absolute positions
 * given in twips and converted to pixels for this window. The labels come from MakeLabel, and the
 * maker's contact lines come from a table and wrap at one shared width. OK accepts the dialog. The
 * box's place on screen is checked last, once its size is set.
 */
#include "frmAbout.h"

#include <QLabel>
#include <QPushButton>

#include "artwork.h"
#include "extra_look.h"
#include "maker_info.h"
#include "ui/latin1.h"
#include "ui/readable_ink.h"
#include "ui/screen_fit.h"
#include "ui/twips.h"
#include "ui/twips_label.h"
#include "ui/window_flags.h"

frmAbout::frmAbout(QWidget* owner) : QDialog(owner, kFixedDialogFlags) {
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About VelmKronvex"));
    setFont(WindowFont());
    // The size is fixed because every control below sits at an absolute twip position inside this
    // 6960 by 3000 twip area.
    setFixedSize(TwipsToPixels(6960, this), TwipsToPixels(3000, this));

    auto* logo = new MakerLogo(this);
    logo->setObjectName(QStringLiteral("picLogo"));
    logo->setGeometry(TwipsRect(165, 150, 1995, 765, this));

    const QString designName = QStringLiteral("Kronvex");
    auto* name =
        MakeLabel(this, "lblName", designName + QStringLiteral("-M"), VerdanaFont(29.25, true, true));
    PlaceAutoSizeLabel(name, 3360, 225, Qt::AlignHCenter, designName);

    auto* version = MakeLabel(this, "lblVersion", VersionCaption(), font());
    PlaceAutoSizeLabel(version, 4305, 975);

    auto* description =
        MakeLabel(this, "lblDescription", QStringLiteral("Time Network Control Software for Windows"),
                  SansSerifFont(9.75));
    // Black, as designed, where the window is light; readable where it is dark.
    KeepInkReadable(description, Qt::black);
    PlaceAutoSizeLabel(description, 2865, 1395);

    struct ContactLine {
        const char* name;
        const char* text;
        int left;
        int top;
    };
    const ContactLine contactLines[] = {
        {"lblCompany", maker::kCompany, 165, 1050}, {"lblStreet", maker::kStreet, 165, 1275},
        {"lblCity", maker::kCity, 165, 1470},       {"lblPhone", maker::kPhone, 150, 1860},
        {"lblFax", maker::kFax, 165, 2070},         {"lblEmail", maker::kEmail, 165, 2280},
    };
    const int wrapWidth = TwipsToPixels(2550, this);
    for (const ContactLine& line : contactLines) {
        auto* label = MakeLabel(this, line.name, FromLatin1(line.text), font());
        label->setWordWrap(true);
        // Each line wraps at 2550 twips and takes the height its wrapped text needs at that width,
        // so a long line grows downward instead of being cut off.
        label->setGeometry(TwipsToPixels(line.left, this), TwipsToPixels(line.top, this), wrapWidth,
                           label->heightForWidth(wrapWidth));
    }

    auto* rights = MakeLabel(this, "lblCopyright", FromLatin1(maker::kRights), font());
    KeepInkReadable(rights, Qt::black);
    PlaceAutoSizeLabel(rights, 165, 2715);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setGeometry(TwipsRect(4965, 2220, 1467, 450, this));
    // As the default button, OK is the one Enter presses.
    ok->setDefault(true);
    // Esc closes the box through QDialog's own reject().
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    // This comes last, after the fixed size is set, so the box is kept on screen at its final
    // size.
    KeepOnScreen(this);
}
