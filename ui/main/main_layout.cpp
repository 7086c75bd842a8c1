// The main window's controls, placed in twips, and their wiring.

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QValidator>

#include "box_rules.h"
#include "core/group_table.h"
#include "core/zone_tables.h"
#include "frmMain.h"
#include "ui/accessible_label.h"
#include "ui/eliding_combo.h"
#include "ui/fonts.h"
#include "ui/keyboard_activation.h"
#include "ui/latin1.h"
#include "ui/popup_width.h"
#include "ui/twips.h"
#include "ui/twips_label.h"

namespace {

// These are the widths of the status panels in twips. Only the first three are read, because the
// last panel takes whatever width remains.
constexpr int kPanelWidthsTwips[4] = {3000, 2000, 2000, 1100};
constexpr int kStatusBarHeightTwips = 315;

class RecordTextValidator : public QValidator {
public:
    using QValidator::QValidator;
    // The whole text is judged at once, whether typed or pasted. One unacceptable character makes
    // it Invalid, so the line edit refuses the edit. There is no Intermediate state, and empty
    // text is Acceptable.
    State validate(QString& input, int&) const override {
        for (QChar c : input) {
            if (!AcceptableCharacter(c)) return Invalid;
        }
        return Acceptable;
    }
};

}  // namespace

void frmMain::BuildControls() {
    setFont(WindowFont());
    // The window has a fixed size. Every control below is placed in twips, which are converted to
    // pixels for this window, so the layout scales with the screen's resolution.
    setFixedSize(TwipsToPixels(7815, this), TwipsToPixels(3240, this));

    // Lists that cannot be edited are ElidingComboBox. Editable ones are plain combo boxes: Enter
    // does not insert the typed text as an entry, no completer fills in text, and
    // RecordTextValidator filters what is typed.
    auto combo = [this](const char* name, bool editable, QRect place) {
        QComboBox* c = editable ? new QComboBox(this) : new ElidingComboBox(this);
        c->setObjectName(name);
        c->setEditable(editable);
        c->setGeometry(place);
        c->setMaxVisibleItems(12);
        WidenPopupToEntries(c);
        if (editable) {
            c->setInsertPolicy(QComboBox::NoInsert);
            c->setCompleter(nullptr);
            c->setValidator(new RecordTextValidator(c));
        }
        return c;
    };
    auto button = [this](const char* name, const char* caption, QRect place) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
        b->setGeometry(place);
        // No button becomes the default when it gets focus. Enter and Escape are handled instead
        // by the key preview in HandleKey, which clicks the focused button, Apply or Cancel.
        b->setAutoDefault(false);
        return b;
    };

    QLabel* letterLabel = AddTwipsLabel(this, "Group Letter", 165, 135);
    m_groupLetter = combo("GroupLetter", false, TwipsRect(165, 345, 915, 315, this));
    // Entries are added in group order, so the list's current index is the group number.
    // RunFunctionKey relies on this to index m_tables.Groups.
    for (int16_t g = 0; g < kGroupCount; ++g) m_groupLetter->addItem(FromLatin1(LetterOfGroup(g)));

    QLabel* clocksLabel = AddTwipsLabel(this, "Group Clock Numbers", 1410, 135);
    m_groupClockNumbers = combo("GroupClockNumbers", true, TwipsRect(1410, 345, 3195, 315, this));
    m_presetsButton = button("PresetsButton", "&Presets...", TwipsRect(4935, 330, 1185, 330, this));
    m_helpButton = button("HelpButton", "Help...", TwipsRect(6450, 330, 1185, 330, this));
    TrackActivation(m_helpButton);

    QLabel* zoneLabel = AddTwipsLabel(this, "Time Zone", 165, 840);
    m_timeZone = combo("TimeZone", false, TwipsRect(165, 1065, 7485, 315, this));
    // The zone and daylight lists are filled in table order, so each list's index is the index
    // into its table.
    for (int i = 0; i < kZoneCount; ++i) m_timeZone->addItem(FromLatin1(ZoneLabel(i)));

    QLabel* daylightLabel = AddTwipsLabel(this, "Daylight Savings", 165, 1530);
    m_daylight = combo("Daylight", false, TwipsRect(195, 1740, 7440, 315, this));
    for (int i = 0; i < kDaylightCount; ++i) m_daylight->addItem(FromLatin1(DaylightLabel(i)));

    QLabel* textLabel = AddTwipsLabel(this, "Text Display", 165, 2205);
    m_textDisplay = combo("TextDisplay", true, TwipsRect(165, 2460, 2385, 315, this));

    m_durationLabel = AddTwipsLabel(this, "Duration ", 2640, 2205);
    m_durationLabel->setObjectName("DurationLabel");
    m_duration = new QLineEdit(this);
    m_duration->setObjectName("Duration");
    m_duration->setGeometry(TwipsRect(2640, 2460, 975, 315, this));

    TieLabel(letterLabel, m_groupLetter);
    TieLabel(clocksLabel, m_groupClockNumbers);
    TieLabel(zoneLabel, m_timeZone);
    TieLabel(daylightLabel, m_daylight);
    TieLabel(textLabel, m_textDisplay);
    TieLabel(m_durationLabel, m_duration);

    m_cancelButton = button("CancelButton", "Cancel", TwipsRect(3810, 2415, 1185, 330, this));
    m_applyButton = button("ApplyButton", "&Apply", TwipsRect(5130, 2415, 1185, 330, this));
    m_exitButton = button("ExitButton", "Exit", TwipsRect(6450, 2415, 1185, 330, this));
    // Cancel and Apply start disabled.
    m_cancelButton->setEnabled(false);
    m_applyButton->setEnabled(false);

    m_statusBar = new QWidget(this);
    m_statusBar->setObjectName("sbStatusBar");
    const int barHeight = TwipsToPixels(kStatusBarHeightTwips, this);
    // The bar runs along the bottom of the window, across its full width.
    m_statusBar->setGeometry(0, height() - barHeight, width(), barHeight);
    // A status bar's smaller type, so that the time fits its narrow last panel.
    QFont panelFont = m_statusBar->font();
    panelFont.setPointSizeF(panelFont.pointSizeF() * 0.85);
    m_statusBar->setFont(panelFont);
    int left = 0;
    for (int i = 0; i < 4; ++i) {
        auto* panel = new QLabel(m_statusBar);
        panel->setObjectName(QStringLiteral("Panel%1").arg(i + 1));
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panel->setIndent(3);
        // The last panel takes what is left of the window's width.
        const int panelWidth =
            i < 3 ? TwipsToPixels(kPanelWidthsTwips[i], this) : std::max(width() - left, 1);
        panel->setGeometry(left, 0, panelWidth, barHeight);
        left += panelWidth;
        m_panels[static_cast<size_t>(i)] = panel;
    }

    QWidget* order[] = {m_groupLetter, m_groupClockNumbers, m_presetsButton, m_timeZone,
                        m_daylight,    m_textDisplay,       m_duration,      m_cancelButton,
                        m_applyButton, m_exitButton,        m_helpButton};
    // Focus moves through the controls in the order of this array, and the status bar never takes
    // focus.
    for (size_t i = 0; i + 1 < std::size(order); ++i) setTabOrder(order[i], order[i + 1]);
    m_statusBar->setFocusPolicy(Qt::NoFocus);

    // The activated signal fires only when the user picks an entry. By contrast, the zone and
    // daylight lists mark the form as changed on any index change, including one made by the
    // program.
    connect(m_groupLetter, &QComboBox::activated, this, &frmMain::GroupLetterChosen);
    connect(m_groupClockNumbers, &QComboBox::editTextChanged, this, &frmMain::ClockNumbersTextChanged);
    connect(m_groupClockNumbers, &QComboBox::activated, this, &frmMain::ClockNumbersChosen);
    connect(m_timeZone, &QComboBox::currentIndexChanged, this, [this] { SetChanged(true); });
    connect(m_daylight, &QComboBox::currentIndexChanged, this, [this] { SetChanged(true); });
    connect(m_textDisplay, &QComboBox::editTextChanged, this, &frmMain::TextDisplayTextChanged);
    connect(m_textDisplay, &QComboBox::activated, this, &frmMain::TextDisplayChosen);
    connect(m_duration, &QLineEdit::textChanged, this, [this] { SetChanged(true); });
    connect(m_applyButton, &QPushButton::clicked, this, &frmMain::ApplyButtonClick);
    connect(m_cancelButton, &QPushButton::clicked, this, &frmMain::CancelButtonClick);
    connect(m_presetsButton, &QPushButton::clicked, this, &frmMain::PresetsButtonClick);
    connect(m_helpButton, &QPushButton::clicked, this, &frmMain::HelpButtonClick);
    connect(m_exitButton, &QPushButton::clicked, this, &QWidget::close);
    // Focus changes anywhere in the application, including in dialogs, reach FocusChanged.
    connect(qApp, &QApplication::focusChanged, this, &frmMain::FocusChanged);

    // A choice from a drop-down list is told apart from a change made by the
    // program: the list's own clicks and keys mark it for this event.
    for (QComboBox* box : {m_groupClockNumbers, m_textDisplay}) {
        // Both the popup's view and its viewport are watched, because a click lands on the
        // viewport while a key goes to the view. The frmMain::eventFilter code then raises the
        // matching list-choice flag.
        box->view()->installEventFilter(this);
        box->view()->viewport()->installEventFilter(this);
    }
}
