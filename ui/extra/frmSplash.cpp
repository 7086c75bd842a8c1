/*
 * Builds the start-up splash as a fixed-size frameless window whose children are all placed by
 * absolute twip rectangles inside one borderless frame. The logo and six text labels are created
 * once in the constructor, owned by the frame through Qt parenting, and never updated afterwards.
 * Once built, the window is centred on the primary screen and then kept on screen, so it needs
 * only to be shown.
 */
#include "frmSplash.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QStyle>

#include "artwork.h"
#include "extra_look.h"
#include "maker_info.h"
#include "ui/latin1.h"
#include "ui/screen_fit.h"
#include "ui/twips.h"
#include "ui/twips_label.h"

frmSplash::frmSplash(QWidget* parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("frmSplash"));
    setFont(WindowFont());
    // The size is fixed because every child has an absolute place; a resizable window would leave
    // the layout behind.
    setFixedSize(TwipsToPixels(8280, this), TwipsToPixels(3930, this));

    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("fraMainFrame"));
    frame->setFrameShape(QFrame::NoFrame);
    frame->setGeometry(TwipsRect(30, 0, 8325, 3915, this));

    auto* logo = new MakerLogo(frame);
    logo->setObjectName(QStringLiteral("picLogo"));
    logo->setGeometry(TwipsRect(525, 435, 1980, 795, this));

    auto* companyProduct =
        MakeLabel(frame, "lblCompanyProduct", FromLatin1(maker::kName), SansSerifFont(18, true));
    PlaceAutoSizeLabel(companyProduct, 2895, 345);

    const QString designName = QStringLiteral("Kronvex");
    auto* productName =
        MakeLabel(frame, "lblProductName", designName + QStringLiteral("-M"), VerdanaFont(36, true, true));
    PlaceAutoSizeLabel(productName, 3390, 1005, Qt::AlignHCenter, designName);

    auto* version = MakeLabel(frame, "lblVersion", VersionCaption(), SansSerifFont(12, true));
    PlaceAutoSizeLabel(version, 4290, 2025, Qt::AlignRight, QStringLiteral("Version X.Y"));

    auto* platform = MakeLabel(frame, "lblPlatform", QStringLiteral("Time Network Control for Windows"),
                               SansSerifFont(13.5, true));
    PlaceAutoSizeLabel(platform, 2565, 2505, Qt::AlignRight);

    auto* rights = MakeLabel(frame, "lblCopyright", FromLatin1(maker::kRights), SansSerifFont(9.75));
    PlaceAutoSizeLabel(rights, 480, 3315);

    auto* company = MakeLabel(frame, "lblCompany", FromLatin1(maker::kCompany), SansSerifFont(9.75));
    PlaceAutoSizeLabel(company, 5085, 3315);

    // Centres in the available area of the primary screen, which leaves out task bars; with no
    // primary screen the window keeps the place Qt gives it.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        setGeometry(
            QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(), screen->availableGeometry()));
    }
    // Comes after the centring, so the centred rectangle is the one kept on screen.
    KeepOnScreen(this);
}
