#include "frmMain.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QValidator>

#include "core/clock_text.h"
#include "core/record_text.h"
#include "core/settings.h"
#include "core/zone_tables.h"
#include "frmMfgMode.h"
#include "group_preview.h"
#include "link/send_cycle.h"
#include "main_texts.h"
#include "mfg_password.h"
#include "scoped_flag.h"
#include "ui/accessible_label.h"
#include "ui/fonts.h"
#include "ui/latin1.h"
#include "ui/popup_width.h"
#include "ui/twips.h"

const QString frmMain::kTitle = QStringLiteral(" VelmKronvex from Velmora");
const QString frmMain::kMfgTitleSuffix = QStringLiteral("  [ MANUFACTURING MODE ]");

namespace {

constexpr int kDisplayTextLimit = 20;
constexpr int kPanelWidthsTwips[4] = {3000, 2000, 2000, 1100};
constexpr int kStatusBarHeightTwips = 315;


// Texts that go into saved groups and packets: one Latin-1 byte per
// character, and no TAB, CR or LF, which would split a saved record.
bool AcceptableCharacter(QChar c) {
    return c.unicode() <= 0xFF && !IsRecordBreak(static_cast<char>(c.unicode()));
}

class RecordTextValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override {
        for (QChar c : input) {
            if (!AcceptableCharacter(c)) return Invalid;
        }
        return Acceptable;
    }
};


// A key's character that the boxes take as printable: code 32 or more, but
// not the Delete character some platforms give the Delete key.
bool Printable(QChar c) { return c.unicode() >= 32 && c.unicode() != 127; }

QRect PrimaryScreenArea() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect(0, 0, 1024, 768);
}

// The function-key command codes; 0 for any other key or modifier combination.
int CommandCodeOf(const QKeyEvent* key) {
    const Qt::KeyboardModifiers modifiers =
        key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    switch (key->key()) {
        case Qt::Key_F5: return modifiers == Qt::NoModifier ? 236 : 0;
        case Qt::Key_F6: return modifiers == Qt::NoModifier ? 172 : 0;
        case Qt::Key_F7: return modifiers == Qt::NoModifier ? 156 : 0;
        case Qt::Key_F8: return modifiers == Qt::ShiftModifier ? 220 : 0;
        default: return 0;
    }
}


}  // namespace

frmMain::frmMain(ClockTables& tables, SettingsStore& settings, MessageBoxes& boxes, EventPump& pump,
                 Pointer& pointer, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      m_tables(tables),
      m_settings(settings),
      m_boxes(boxes),
      m_pump(pump),
      m_pointer(pointer) {
    setObjectName("frmMain");
    BuildControls();
    LoadWindow();
    // What the clocks will show, beside the lists; owned by the window.
    new GroupPreviewLines(this, m_timeZone, m_daylight);
}

frmMain::~frmMain() {
    // Closing the widget and destroying its controls below still moves the
    // focus and changes texts: this half-destroyed window must not hear of it.
    disconnect(qApp, nullptr, this, nullptr);
    for (QObject* child : findChildren<QObject*>()) disconnect(child, nullptr, this, nullptr);
    qApp->removeEventFilter(this);
}

void frmMain::BuildControls() {
    setFont(WindowFont());
    setFixedSize(TwipsToPixels(7815, this), TwipsToPixels(3240, this));

    auto label = [this](const char* text, int left, int top) {
        auto* l = new QLabel(text, this);
        l->move(TwipsToPixels(left, this), TwipsToPixels(top, this));
        l->adjustSize();
        return l;
    };
    auto combo = [this](const char* name, bool editable, QRect place) {
        auto* c = new QComboBox(this);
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
        b->setAutoDefault(false);
        return b;
    };

    QLabel* letterLabel = label("Group Letter", 165, 135);
    m_groupLetter = combo("GroupLetter", false, TwipsRect(165, 345, 915, 315, this));
    for (int16_t g = 0; g < kGroupCount; ++g) m_groupLetter->addItem(FromLatin1(LetterOfGroup(g)));

    QLabel* clocksLabel = label("Group Clock Numbers", 1410, 135);
    m_groupClockNumbers = combo("GroupClockNumbers", true, TwipsRect(1410, 345, 3195, 315, this));
    m_presetsButton = button("PresetsButton", "&Presets...", TwipsRect(4935, 330, 1185, 330, this));
    m_helpButton = button("HelpButton", "Help...", TwipsRect(6450, 330, 1185, 330, this));

    QLabel* zoneLabel = label("Time Zone", 165, 840);
    m_timeZone = combo("TimeZone", false, TwipsRect(165, 1065, 7485, 315, this));
    for (int i = 0; i < kZoneCount; ++i) m_timeZone->addItem(FromLatin1(ZoneLabel(i)));

    QLabel* daylightLabel = label("Daylight Savings", 165, 1530);
    m_daylight = combo("Daylight", false, TwipsRect(195, 1740, 7440, 315, this));
    for (int i = 0; i < kDaylightCount; ++i) m_daylight->addItem(FromLatin1(DaylightLabel(i)));

    QLabel* textLabel = label("Text Display", 165, 2205);
    m_textDisplay = combo("TextDisplay", true, TwipsRect(165, 2460, 2385, 315, this));

    m_durationLabel = label("Duration ", 2640, 2205);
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
    m_cancelButton->setEnabled(false);
    m_applyButton->setEnabled(false);

    m_statusBar = new QWidget(this);
    m_statusBar->setObjectName("sbStatusBar");
    const int barHeight = TwipsToPixels(kStatusBarHeightTwips, this);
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

    QWidget* order[] = {m_groupLetter, m_groupClockNumbers, m_presetsButton, m_timeZone, m_daylight,
                        m_textDisplay, m_duration,          m_cancelButton,  m_applyButton, m_exitButton,
                        m_helpButton};
    for (size_t i = 0; i + 1 < std::size(order); ++i) setTabOrder(order[i], order[i + 1]);
    m_statusBar->setFocusPolicy(Qt::NoFocus);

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
    connect(qApp, &QApplication::focusChanged, this, &frmMain::FocusChanged);

    // A choice from a drop-down list is told apart from a change made by the
    // program: the list's own clicks and keys mark it for this event.
    for (QComboBox* box : {m_groupClockNumbers, m_textDisplay}) {
        box->view()->installEventFilter(this);
        box->view()->viewport()->installEventFilter(this);
    }
}

void frmMain::LoadWindow() {
    QString title = kTitle;
    title.insert(title.indexOf("VelmKronvex") + int(qstrlen("VelmKronvex")), "-M");
    setWindowTitle(title);
    PlaceWindow();
    LoadHistory(m_groupClockNumbers, keys::kClockNumberHistory);
    m_textTyped = false;
    LoadHistory(m_textDisplay, keys::kTextDisplayHistory);
    m_duration->setVisible(true);
    m_durationLabel->setVisible(true);
    int16_t group = GroupOfLetter(m_settings.Read(keys::kGroup, "A"));
    if (group < 0 || group >= kGroupCount) group = 0;
    ShowGroup(group);
    m_groupLetter->setFocus();
    // Key preview: the window sees every key before the focused control.
    qApp->installEventFilter(this);
}

void frmMain::PlaceWindow() {
    auto stored = [this](const char* key) {
        const auto value = ParseWholeNumber(m_settings.Read(key, "-401"));
        return value ? *value : -401;
    };
    int64_t left = stored(keys::kMainLeft);
    int64_t top = stored(keys::kMainTop);
    const QRect area = PrimaryScreenArea();
    const int64_t screenWidth = PixelsToTwips(area.width(), this);
    const int64_t screenHeight = PixelsToTwips(area.height(), this);
    m_centreAtShow = left < -400 || left > screenWidth - 400 || top < -400 || top > screenHeight - 400;
    if (m_centreAtShow) {
        Centre();
        return;
    }
    move(TwipsToPixels(static_cast<int>(left), this), TwipsToPixels(static_cast<int>(top), this));
}

// Centres the window's outer frame on the primary screen.
void frmMain::Centre() {
    const QRect area = PrimaryScreenArea();
    const int left = (PixelsToTwips(area.width(), this) - PixelsToTwips(frameGeometry().width(), this)) / 2;
    const int top = (PixelsToTwips(area.height(), this) - PixelsToTwips(frameGeometry().height(), this)) / 2;
    move(TwipsToPixels(left, this), TwipsToPixels(top, this));
}

void frmMain::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The frame's size is known only once the window is on screen.
    if (m_centreAtShow) {
        m_centreAtShow = false;
        Centre();
    }
}

void frmMain::LoadHistory(QComboBox* box, const char* key) {
    const QSignalBlocker blocker(box);
    for (const std::string& entry : SplitStoredHistory(m_settings.Read(key, "")))
        box->addItem(FromLatin1(entry));
    box->setCurrentIndex(-1);
}

void frmMain::SaveHistory(QComboBox* box, const char* key) {
    std::string joined;
    for (int i = 0; i < std::min(box->count(), kSavedHistoryEntries); ++i) {
        if (i > 0) joined += '\t';
        joined += ToLatin1(box->itemText(i));
    }
    WriteIfDifferent(m_settings, key, joined, "");
}

// Puts an entry at the top of a history list and removes its later copies,
// leaving the text being edited as it is.
void frmMain::AddHistory(QComboBox* box, const QString& entry) {
    QLineEdit* edit = box->lineEdit();
    const QString text = edit->text();
    const int cursor = edit->cursorPosition();
    const QSignalBlocker boxBlocker(box);
    const QSignalBlocker editBlocker(edit);
    box->insertItem(0, entry);
    for (int i = box->count() - 1; i >= 1; --i) {
        if (box->itemText(i) == entry) box->removeItem(i);
    }
    box->setCurrentIndex(-1);
    edit->setText(text);
    edit->setCursorPosition(cursor);
}

void frmMain::AddTextHistory(const std::string& text) {
    const std::string entry = TrimBlanks(CleanRecordText(text));
    if (entry.empty()) return;
    AddHistory(m_textDisplay, FromLatin1(entry));
}

void frmMain::ShowGroup(int16_t group) {
    const GroupRecord& record = m_tables.Groups[group];
    m_textTyped = false;
    m_groupLetter->setCurrentIndex(group);
    SetBoxText(m_groupClockNumbers, FormatClockList(record.Clocks));
    m_timeZone->setCurrentIndex(record.ZoneIndex >= 0 && record.ZoneIndex < kZoneCount ? record.ZoneIndex : 0);
    m_daylight->setCurrentIndex(
        record.DaylightIndex >= 0 && record.DaylightIndex < kDaylightCount ? record.DaylightIndex : 0);
    SetBoxText(m_textDisplay, record.DisplayText.substr(0, kDisplayTextLimit));
    SetBoxText(m_duration, FormatDuration(record.Duration));
    m_shownGroup = group;
    m_shownRecord = m_tables.Groups[group];
    SetChanged(false);
}

void frmMain::SetChanged(bool changed) {
    m_cancelButton->setEnabled(changed);
    m_applyButton->setEnabled(changed);
    for (QPushButton* b : {m_cancelButton, m_presetsButton, m_helpButton, m_exitButton}) b->setDefault(false);
    m_applyButton->setDefault(true);
}

bool frmMain::Changed() const { return m_cancelButton->isEnabled(); }

void frmMain::SaveWindowSettings() {
    if (!isMinimized()) {
        const std::pair<const char*, int> edges[] = {{keys::kMainLeft, PixelsToTwips(pos().x(), this)},
                                                     {keys::kMainTop, PixelsToTwips(pos().y(), this)}};
        for (const auto& [key, current] : edges) {
            const auto storedValue = ParseWholeNumber(m_settings.Read(key, "-500"));
            if (!storedValue || *storedValue != current) m_settings.Write(key, std::to_string(current));
        }
    }
    SaveHistory(m_groupClockNumbers, keys::kClockNumberHistory);
    SaveHistory(m_textDisplay, keys::kTextDisplayHistory);
}

void frmMain::SetPanelText(int panel, const std::string& text) {
    if (panel >= 1 && panel <= 4) m_panels[static_cast<size_t>(panel - 1)]->setText(QString::fromUtf8(text));
}

// Validation when the focus leaves a box for another control of this window.

QWidget* frmMain::ValidatedBoxOf(QWidget* widget) const {
    for (QWidget* box : {static_cast<QWidget*>(m_groupClockNumbers), static_cast<QWidget*>(m_textDisplay),
                         static_cast<QWidget*>(m_duration)}) {
        if (widget && (widget == box || box->isAncestorOf(widget))) return box;
    }
    return nullptr;
}

void frmMain::FocusChanged(QWidget* old, QWidget* now) {
    ValidateOnFocusLoss(old, now);
    ShowStartOfText(ValidatedBoxOf(old));
}

// A text box without the focus shows the start of its text.
void frmMain::ShowStartOfText(QWidget* box) {
    if (!box || m_closed) return;
    auto* edit = qobject_cast<QLineEdit*>(box);
    if (auto* combo = qobject_cast<QComboBox*>(box)) edit = combo->lineEdit();
    if (edit && !box->hasFocus() && !edit->hasFocus()) edit->setCursorPosition(0);
}

void frmMain::ValidateOnFocusLoss(QWidget* old, QWidget* now) {
    if (m_validating || m_closed) return;
    QWidget* box = ValidatedBoxOf(old);
    if (!box || !now || now->window() != this || ValidatedBoxOf(now) == box) return;
    for (QWidget* exempt : {m_cancelButton, m_exitButton, m_presetsButton, m_helpButton}) {
        if (now == exempt) return;
    }
    ScopedFlag validating(m_validating);
    if (!Validate(box)) {
        box->setFocus();
        // A click that moved the focus must not go on to press the control.
        m_swallowMousePress = true;
        QTimer::singleShot(0, this, [this] { m_swallowMousePress = false; });
    }
}

bool frmMain::Validate(QWidget* box) {
    if (box == m_groupClockNumbers) return ValidateClockNumbers();
    if (box == m_duration) return ValidateDuration();
    ValidateTextDisplay();
    return true;
}

bool frmMain::ValidateClockNumbers() {
    ClockSet flags{};
    const std::string error = ParseClockList(flags, BoxText(m_groupClockNumbers));
    if (!error.empty()) {
        Message(std::string(kClockListError) + '\r' + error);
        return false;
    }
    const std::string canonical = FormatClockList(flags);
    if (!canonical.empty()) AddHistory(m_groupClockNumbers, FromLatin1(canonical));
    if (canonical != FormatClockList(m_shownRecord.Clocks)) {
        SetBoxText(m_groupClockNumbers, canonical);
        SetChanged(true);
    }
    return true;
}

void frmMain::ValidateTextDisplay() {
    const std::string text = TrimBlanks(BoxText(m_textDisplay));
    AddTextHistory(text);
    if (text != m_shownRecord.DisplayText) {
        SetChanged(true);
        SetBoxText(m_textDisplay, text);
    }
}

bool frmMain::ValidateDuration() {
    const int32_t seconds = ParseDuration(BoxText(m_duration));
    if (seconds < 0) {
        Message(kDurationError);
        return false;
    }
    const std::string canonical = FormatDuration(seconds);
    if (canonical != FormatDuration(m_shownRecord.Duration)) {
        SetBoxText(m_duration, canonical);
        SetChanged(true);
    }
    return true;
}

// Notifications of the editing controls.

void frmMain::GroupLetterChosen(int index) {
    if (m_restoringLetter || index == m_shownGroup || index < 0) return;
    if (Changed()) {
        Message(kSwitchRefused);
        ScopedFlag restoring(m_restoringLetter);
        m_groupLetter->setCurrentIndex(m_shownGroup);
        return;
    }
    ShowGroup(static_cast<int16_t>(index));
    m_settings.Write(keys::kGroup, LetterOfGroup(static_cast<int16_t>(index)));
}

void frmMain::ClockNumbersTextChanged() {
    if (!m_clockListChoice) SetChanged(true);
}

void frmMain::ClockNumbersChosen() {
    m_clockListChoice = false;
    if (BoxText(m_groupClockNumbers) != FormatClockList(m_shownRecord.Clocks)) SetChanged(true);
}

void frmMain::TextDisplayTextChanged(const QString& text) {
    if (m_textListChoice) return;
    if (m_textTyped) {
        m_textTyped = false;
        return;
    }
    const std::string newText = ToLatin1(text);
    // A text put here by the program (a preset, say) obeys the box's rules
    // too: the box never holds a character that would split a saved record.
    const std::string clean = CleanRecordText(newText);
    if (clean != newText) {
        SetBoxText(m_textDisplay, clean);
        return;
    }
    if (newText != m_shownRecord.DisplayText) SetChanged(true);
    AddTextHistory(newText);
    ShowStartOfText(m_textDisplay);
}

void frmMain::TextDisplayChosen() {
    m_textListChoice = false;
    if (BoxText(m_textDisplay) != m_shownRecord.DisplayText) SetChanged(true);
}

// Sets a flag for the duration of the current event only.
void frmMain::MarkListChoice(bool& flag) {
    flag = true;
    QTimer::singleShot(0, this, [&flag] { flag = false; });
}

// Key preview and list choices.

bool frmMain::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (m_swallowMousePress && (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick)) {
        m_swallowMousePress = false;
        return true;
    }
    if (type != QEvent::KeyPress && type != QEvent::MouseButtonRelease && type != QEvent::Wheel) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget) return false;

    // Clicks and keys inside an open drop-down list choose an entry.
    for (auto [box, flag] : {std::pair{m_groupClockNumbers, &m_clockListChoice},
                             std::pair{m_textDisplay, &m_textListChoice}}) {
        if (watched == box->view() || watched == box->view()->viewport()) {
            if (type == QEvent::MouseButtonRelease || type == QEvent::KeyPress) MarkListChoice(*flag);
            return false;
        }
    }
    if (widget->window() != this) return false;
    if (type == QEvent::Wheel) {
        for (auto [box, flag] : {std::pair{m_groupClockNumbers, &m_clockListChoice},
                                 std::pair{m_textDisplay, &m_textListChoice}}) {
            if (widget == box || box->isAncestorOf(widget)) MarkListChoice(*flag);
        }
        return false;
    }
    if (type != QEvent::KeyPress) return false;
    // A key goes to the focus widget first and, when that leaves it, on to
    // its parents: it is looked at once, where it arrived.
    if (event == m_keyEvent && m_keyReceiver && widget != m_keyReceiver && widget->isAncestorOf(m_keyReceiver))
        return false;
    m_keyEvent = event;
    m_keyReceiver = widget;
    const bool consumed = HandleKey(widget, static_cast<QKeyEvent*>(event));
    // Keys handled during a wait inside HandleKey replaced these.
    m_keyEvent = event;
    m_keyReceiver = widget;
    return consumed;
}

bool frmMain::HandleKey(QWidget* receiver, QKeyEvent* key) {
    if (const int code = CommandCodeOf(key)) {
        HandleFunctionKey(code);
        return false;  // the key still reaches the focused control
    }
    const int k = key->key();
    if (k == Qt::Key_Return || k == Qt::Key_Enter) {
        if (auto* button = qobject_cast<QPushButton*>(receiver)) {
            if (button->isEnabled()) button->click();
        } else if (m_applyButton->isEnabled()) {
            m_applyButton->click();
        }
        return true;
    }
    if (k == Qt::Key_Escape) {
        if (m_cancelButton->isEnabled()) m_cancelButton->click();
        return true;
    }
    const bool inClockList = receiver == m_groupClockNumbers || m_groupClockNumbers->isAncestorOf(receiver);
    const bool inText = receiver == m_textDisplay || m_textDisplay->isAncestorOf(receiver);
    if (inClockList || inText) {
        if (k == Qt::Key_Up || k == Qt::Key_Down || k == Qt::Key_PageUp || k == Qt::Key_PageDown) {
            MarkListChoice(inText ? m_textListChoice : m_clockListChoice);
            return false;
        }
    }
    const QString typed = key->text();
    if (typed.isEmpty() || k == Qt::Key_Tab || k == Qt::Key_Backtab) return false;
    if (inClockList || inText) {
        const QChar c = typed.at(0);
        if (Printable(c) && !AcceptableCharacter(c)) return true;
    }
    if (inClockList) {
        SetChanged(true);
    } else if (inText) {
        QLineEdit* edit = m_textDisplay->lineEdit();
        if (edit->text().size() == kDisplayTextLimit && !edit->hasSelectedText() && Printable(typed.at(0)))
            return true;
        // The flag belongs to this keystroke only: a key that changes nothing
        // must not make the next change by the program pass for typing.
        m_textTyped = true;
        QTimer::singleShot(0, this, [this] { m_textTyped = false; });
        SetChanged(true);
    }
    return false;
}

bool frmMain::HandOffWaiting() const { return m_applyBusy || m_functionKeyBusy; }

void frmMain::CloseIfRequested() {
    if (m_closeRequested && !HandOffWaiting()) {
        m_closeRequested = false;
        close();
    }
}

void frmMain::HandleFunctionKey(int code) {
    if (HandOffWaiting()) return;
    {
        ScopedFlag busy(m_functionKeyBusy);
        RunFunctionKey(code);
    }
    CloseIfRequested();
}

void frmMain::RunFunctionKey(int code) {
    if (m_tables.MfgMode == 0) {
        frmMfgMode dialog(this, [this](const QString& text) { return CheckMfgPassword(m_settings, text); },
                          m_boxes);
        if (dialog.exec() == QDialog::Accepted) {
            m_tables.MfgMode = -1;
            setWindowTitle(windowTitle() + kMfgTitleSuffix);
        }
        return;
    }
    if (code == 220) {
        const MessageAnswer answer = m_boxes.Show({"Reset Clock(s) to Factory Defaults\rARE YOU SURE?",
                                                   MessageButtons::YesNo, MessageIcon::None, MessageAnswer::Yes,
                                                   "VelmKronvex Factory Reset"});
        if (answer != MessageAnswer::Yes) return;
    }
    const auto group = static_cast<int16_t>(m_groupLetter->currentIndex());
    m_tables.Groups[group].Command = static_cast<int16_t>(code);
    SendGroupNow(m_tables, group, m_pump, m_pointer);
    m_tables.Groups[group].Command = 0;
}

// Buttons.

void frmMain::PresetsButtonClick() {
    if (HandOffWaiting()) return;
    m_textTyped = false;
    if (m_presetsAction && m_presetsAction()) SetChanged(true);
    m_groupLetter->setFocus();
}

void frmMain::HelpButtonClick() {
    if (m_helpAction) m_helpAction(m_helpButton);
    SetChanged(m_applyButton->isEnabled());
    m_groupLetter->setFocus();
}

void frmMain::closeEvent(QCloseEvent* event) {
    // Closing while Apply or a function key waits for the sender would cut
    // the group's moves short: the window closes as soon as they are done.
    if (HandOffWaiting()) {
        m_closeRequested = true;
        event->ignore();
        return;
    }
    if (!m_closed) {
        m_closed = true;
        if (m_closeOthersAction) m_closeOthersAction();
        SaveWindowSettings();
    }
    event->accept();
}

// Helpers.

void frmMain::SetBoxText(QComboBox* box, const std::string& text) {
    box->setEditText(FromLatin1(text));
    ShowStartOfText(box);
}

void frmMain::SetBoxText(QLineEdit* box, const std::string& text) {
    box->setText(FromLatin1(text));
    ShowStartOfText(box);
}

std::string frmMain::BoxText(const QComboBox* box) const { return ToLatin1(box->currentText()); }

std::string frmMain::BoxText(const QLineEdit* box) const { return ToLatin1(box->text()); }

void frmMain::Message(const std::string& text) {
    m_boxes.Show({text, MessageButtons::Ok, MessageIcon::None, MessageAnswer::Ok, ""});
}
