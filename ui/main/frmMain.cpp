#include "frmMain.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

#include "box_rules.h"
#include "core/clock_text.h"
#include "core/record_text.h"
#include "core/settings.h"
#include "core/zone_tables.h"
#include "group_preview.h"
#include "main_texts.h"
#include "scoped_flag.h"
#include "ui/latin1.h"
#include "ui/window_flags.h"

const QString frmMain::kTitle = QStringLiteral(" VelmKronvex from Velmora");
const QString frmMain::kMfgTitleSuffix = QStringLiteral("  [ MANUFACTURING MODE ]");

frmMain::frmMain(ClockTables& tables, SettingsStore& settings, MessageBoxes& boxes, EventPump& pump,
                 Pointer& pointer, QWidget* parent)
    : QWidget(parent, kFixedMainWindowFlags),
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

void frmMain::LoadWindow() {
    QString title = kTitle;
    title.insert(title.indexOf("VelmKronvex") + int(qstrlen("VelmKronvex")), "-M");
    setWindowTitle(title);
    PlaceWindow();
    LoadHistory(m_groupClockNumbers, keys::kClockNumberHistory);
    m_textTyped.Drop();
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

void frmMain::ShowGroup(int16_t group) {
    const GroupRecord& record = m_tables.Groups[group];
    m_textTyped.Drop();
    m_groupLetter->setCurrentIndex(group);
    SetBoxText(m_groupClockNumbers, FormatClockList(record.Clocks));
    m_timeZone->setCurrentIndex(record.ZoneIndex >= 0 && record.ZoneIndex < kZoneCount ? record.ZoneIndex
                                                                                       : 0);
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

bool frmMain::Changed() const {
    return m_cancelButton->isEnabled();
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

// Back to a box whose text was refused: the whole text selected, the cursor
// at its end, so that typing replaces it.
void frmMain::FocusWithTextSelected(QWidget* box) {
    box->setFocus();
    auto* edit = qobject_cast<QLineEdit*>(box);
    if (auto* combo = qobject_cast<QComboBox*>(box)) edit = combo->lineEdit();
    if (edit) edit->selectAll();
}

// A text box without the focus shows the start of its text.
void frmMain::ShowStartOfText(QWidget* box) {
    if (!box || m_handOff.Closed()) return;
    auto* edit = qobject_cast<QLineEdit*>(box);
    if (auto* combo = qobject_cast<QComboBox*>(box)) edit = combo->lineEdit();
    if (edit && !box->hasFocus() && !edit->hasFocus()) edit->setCursorPosition(0);
}

void frmMain::ValidateOnFocusLoss(QWidget* old, QWidget* now) {
    if (m_validating || m_handOff.Closed()) return;
    QWidget* box = ValidatedBoxOf(old);
    if (!box || !now || now->window() != this || ValidatedBoxOf(now) == box) return;
    for (QWidget* exempt : {m_cancelButton, m_exitButton, m_presetsButton, m_helpButton}) {
        if (now == exempt) return;
    }
    ScopedFlag validating(m_validating);
    if (!Validate(box)) {
        FocusWithTextSelected(box);
        // A click that moved the focus must not go on to press the control.
        m_swallowMousePress.Raise(this);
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
    if (seconds < 0 || !DurationFitsStore(seconds)) {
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
    if (index == m_shownGroup || index < 0) return;
    if (Changed()) {
        Message(kSwitchRefused);
        const QSignalBlocker restoring(m_groupLetter);
        m_groupLetter->setCurrentIndex(m_shownGroup);
        return;
    }
    ShowGroup(static_cast<int16_t>(index));
    m_settings.Write(keys::kGroup, LetterOfGroup(static_cast<int16_t>(index)));
    // On failure the letter stays pending: the next flush tries again, and the last one is logged.
    static_cast<void>(m_settings.Flush());
}

void frmMain::ClockNumbersTextChanged() {
    if (!m_clockListChoice.Raised()) SetChanged(true);
}

void frmMain::ClockNumbersChosen() {
    m_clockListChoice.Drop();
    if (BoxText(m_groupClockNumbers) != FormatClockList(m_shownRecord.Clocks)) SetChanged(true);
}

void frmMain::TextDisplayTextChanged(const QString& text) {
    if (m_textListChoice.Raised()) return;
    if (m_textTyped.Raised()) {
        m_textTyped.Drop();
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
    m_textListChoice.Drop();
    if (BoxText(m_textDisplay) != m_shownRecord.DisplayText) SetChanged(true);
}

void frmMain::CloseIfRequested() {
    if (m_handOff.TakeCloseRequest()) close();
}

// Buttons.

void frmMain::PresetsButtonClick() {
    if (m_handOff.Waiting()) return;
    m_textTyped.Drop();
    if (m_presetsAction) {
        if (const std::optional<PresetChoice> choice = m_presetsAction()) {
            ShowPreset(*choice);
            SetChanged(true);
        }
    }
    m_groupLetter->setFocus();
}

// Puts a chosen preset into the boxes. Its text goes the way of any text the
// program sets, so it is cleaned and joins the history even when the box
// already shows it.
void frmMain::ShowPreset(const PresetChoice& choice) {
    for (auto [box, index] :
         {std::pair{m_timeZone, choice.ZoneIndex}, std::pair{m_daylight, choice.DaylightIndex}})
        box->setCurrentIndex(index);
    const QString text = FromLatin1(choice.DisplayText);
    if (m_textDisplay->currentText() == text) {
        emit m_textDisplay->editTextChanged(text);
    } else {
        m_textDisplay->setEditText(text);
    }
    repaint();
}

void frmMain::HelpButtonClick() {
    if (m_helpAction) m_helpAction(m_helpButton);
    SetChanged(m_applyButton->isEnabled());
    m_groupLetter->setFocus();
}

void frmMain::closeEvent(QCloseEvent* event) {
    // Closing while Apply or a function key waits for the sender would cut
    // the group's moves short: the window closes as soon as they are done.
    if (m_handOff.Waiting()) {
        m_handOff.RequestClose();
        event->ignore();
        return;
    }
    if (!m_handOff.Closed()) {
        m_handOff.MarkClosed();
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

std::string frmMain::BoxText(const QComboBox* box) const {
    return ToLatin1(box->currentText());
}

std::string frmMain::BoxText(const QLineEdit* box) const {
    return ToLatin1(box->text());
}

void frmMain::Message(const std::string& text) {
    m_boxes.Show({text, MessageButtons::Ok, MessageIcon::None, MessageAnswer::Ok, ""});
}
