#pragma once

#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>
#include <string>

#include "core/group_table.h"
#include "core/preset_choice.h"
#include "event_flag.h"
#include "handoff_guard.h"
#include "platform/event_pump.h"
#include "platform/message_box.h"
#include "platform/pointer.h"
#include "platform/settings_store.h"
#include "platform/status_panels.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The group editor: shows one group of Groups at a time, keeps the two
// recent-entry histories, validates what is typed, applies or cancels the
// edits, and takes the manufacturing-mode function keys. Its status bar is
// where the sender reports.
class frmMain : public QWidget, public StatusPanels {
    Q_OBJECT
public:
    frmMain(ClockTables& tables, SettingsStore& settings, MessageBoxes& boxes, EventPump& pump,
            Pointer& pointer, QWidget* parent = nullptr);
    ~frmMain() override;

    void ShowGroup(int16_t group);
    void SetChanged(bool changed);
    void AddTextHistory(const std::string& text);
    void SaveWindowSettings();
    void SetPanelText(int panel, const std::string& text) override;

    // Opens the presets dialog; returns the preset chosen, if any.
    void SetPresetsAction(std::function<std::optional<PresetChoice>()> action) {
        m_presetsAction = std::move(action);
    }
    // Opens the help popup menu over the given widget.
    void SetHelpAction(std::function<void(QWidget*)> action) { m_helpAction = std::move(action); }
    // Opens the help document's topics (F1).
    void SetHelpTopicsAction(std::function<void()> action) { m_helpTopicsAction = std::move(action); }
    // Closes every other window, the sender included, newest first.
    void SetCloseOthersAction(std::function<void()> action) { m_closeOthersAction = std::move(action); }
    // Who checks the manufacturing password (a system service checks it itself);
    // by default the hash in this window's store.
    void SetPasswordCheck(std::function<bool(const QString&)> check) { m_passwordCheck = std::move(check); }

    [[nodiscard]] int16_t ShownGroup() const { return m_shownGroup; }
    [[nodiscard]] const GroupRecord& ShownRecord() const { return m_shownRecord; }
    [[nodiscard]] bool Changed() const;

    QComboBox* TimeZone() const { return m_timeZone; }
    QComboBox* Daylight() const { return m_daylight; }
    QComboBox* TextDisplay() const { return m_textDisplay; }

    static const QString kTitle;
    static const QString kMfgTitleSuffix;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void BuildControls();
    void LoadWindow();
    void PlaceWindow();
    void Centre();
    void LoadHistory(QComboBox* box, const char* key);
    void SaveHistory(QComboBox* box, const char* key);
    void AddHistory(QComboBox* box, const QString& entry);

    void FocusChanged(QWidget* old, QWidget* now);
    void ValidateOnFocusLoss(QWidget* old, QWidget* now);
    void ShowStartOfText(QWidget* box);
    void FocusWithTextSelected(QWidget* box);
    QWidget* ValidatedBoxOf(QWidget* widget) const;
    bool Validate(QWidget* box);
    bool ValidateClockNumbers();
    void ValidateTextDisplay();
    bool ValidateDuration();

    void GroupLetterChosen(int index);
    void ClockNumbersTextChanged();
    void ClockNumbersChosen();
    void TextDisplayTextChanged(const QString& text);
    void TextDisplayChosen();

    bool HandleKey(QWidget* receiver, QKeyEvent* key);
    void HandleFunctionKey(int code);
    void RunFunctionKey(int code);
    void CloseIfRequested();

    void ApplyButtonClick();
    void Apply();
    // The operator is told when what was applied did not reach the settings store.
    void ReportIfNotStored(const std::optional<std::string>& failure);
    void CancelButtonClick();
    void Cancel();
    void PresetsButtonClick();
    void ShowPreset(const PresetChoice& choice);
    void HelpButtonClick();

    void SetBoxText(QComboBox* box, const std::string& text);
    void SetBoxText(QLineEdit* box, const std::string& text);
    [[nodiscard]] std::string BoxText(const QComboBox* box) const;
    [[nodiscard]] std::string BoxText(const QLineEdit* box) const;
    void Message(const std::string& text);

    ClockTables& m_tables;
    SettingsStore& m_settings;
    MessageBoxes& m_boxes;
    EventPump& m_pump;
    Pointer& m_pointer;

    QComboBox* m_groupLetter = nullptr;
    QComboBox* m_groupClockNumbers = nullptr;
    QPushButton* m_presetsButton = nullptr;
    QPushButton* m_helpButton = nullptr;
    QComboBox* m_timeZone = nullptr;
    QComboBox* m_daylight = nullptr;
    QComboBox* m_textDisplay = nullptr;
    QLabel* m_durationLabel = nullptr;
    QLineEdit* m_duration = nullptr;
    QPushButton* m_cancelButton = nullptr;
    QPushButton* m_applyButton = nullptr;
    QPushButton* m_exitButton = nullptr;
    QWidget* m_statusBar = nullptr;
    std::array<QLabel*, 4> m_panels{};

    int16_t m_shownGroup = 0;
    GroupRecord m_shownRecord;
    HandOffGuard m_handOff;
    // Set while a box is being validated, so that the focus moves this makes
    // validate nothing further.
    bool m_validating = false;
    // The stored place was off screen: centre once the frame's size is known.
    bool m_centreAtShow = false;
    // The text box changed by a key the operator typed, not by the program.
    EventFlag m_textTyped;
    // A change made by choosing from the drop-down list.
    EventFlag m_clockListChoice;
    EventFlag m_textListChoice;
    // A click moved the focus into a box that refused to let go of it.
    EventFlag m_swallowMousePress;
    // The key being delivered and the widget it arrived at.
    const QEvent* m_keyEvent = nullptr;
    QPointer<QWidget> m_keyReceiver;

    std::function<std::optional<PresetChoice>()> m_presetsAction;
    std::function<void(QWidget*)> m_helpAction;
    std::function<void()> m_helpTopicsAction;
    std::function<void()> m_closeOthersAction;
    std::function<bool(const QString&)> m_passwordCheck;
};
