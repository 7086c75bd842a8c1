// Apply and Cancel of the main window.

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "core/clock_text.h"
#include "core/move_conflicts.h"
#include "core/record_text.h"
#include "core/settings.h"
#include "frmMain.h"
#include "link/send_cycle.h"
#include "main_texts.h"
#include "scoped_flag.h"

void frmMain::ApplyButtonClick() {
    // An Apply or a function key already waiting for the sender finishes first.
    if (m_handOff.Waiting() || !m_applyButton->isEnabled()) return;
    {
        const HandOffGuard::Hold waiting(m_handOff);
        Apply();
    }
    CloseIfRequested();
}

void frmMain::Apply() {
    // What the operator applies is what the boxes show now; the waits below
    // let other events run.
    const auto applied = static_cast<int16_t>(m_groupLetter->currentIndex());
    const auto zone = static_cast<int16_t>(m_timeZone->currentIndex());
    const auto daylight = static_cast<int16_t>(m_daylight->currentIndex());
    const std::string displayText = CleanRecordText(BoxText(m_textDisplay));

    ClockSet edited{};
    const std::string error = ParseClockList(edited, BoxText(m_groupClockNumbers));
    if (!error.empty()) {
        Message(std::string(kClockListError) + "\r" + error);
        FocusWithTextSelected(m_groupClockNumbers);
        return;
    }
    const int32_t duration = ParseDuration(BoxText(m_duration));
    if (duration < 0 || !DurationFitsStore(duration)) {
        Message(kDurationError);
        FocusWithTextSelected(m_duration);
        return;
    }

    bool refused = false;
    bool moved = false;
    for (const MoveConflict& conflict : FindMoveConflicts(m_tables.Groups, applied, edited)) {
        const MessageAnswer answer =
            m_boxes.Show({MoveQuestion(conflict, applied), MessageButtons::YesNoCancel, MessageIcon::Question,
                          MessageAnswer::Cancel, ""});
        if (answer == MessageAnswer::Yes) {
            RemoveClocks(m_tables.Groups[conflict.group].Clocks, conflict);
            SendGroupNow(m_tables, conflict.group, m_pump, m_pointer);
            SaveGroup(m_settings, m_tables.Groups, conflict.group);
            // What the clocks were told is on disk before the next question. A
            // failure stays pending and is told when Apply ends.
            static_cast<void>(m_settings.Flush());
            moved = true;
        } else if (answer == MessageAnswer::Cancel) {
            Cancel();
            // The moves confirmed before stay, and are stored.
            if (moved) ReportIfNotStored(m_settings.Flush());
            return;
        } else {
            RemoveClocks(edited, conflict);
            refused = true;
        }
    }
    if (refused) SetBoxText(m_groupClockNumbers, FormatClockList(edited));

    GroupRecord& group = m_tables.Groups[applied];
    group.Clocks = edited;
    group.ZoneIndex = zone;
    group.DaylightIndex = daylight;
    group.DisplayText = displayText;
    group.Duration = duration;
    ShowGroup(applied);
    WriteIfDifferent(m_settings, keys::kGroup, LetterOfGroup(applied), "A");
    SaveGroup(m_settings, m_tables.Groups, applied);
    SaveWindowSettings();
    // Every key of this Apply reaches the store in one write, before the group reaches the clocks.
    const std::optional<std::string> failure = m_settings.Flush();
    SendGroupNow(m_tables, applied, m_pump, m_pointer);
    ReportIfNotStored(failure);
    // The group was just shown as applied: leaving a box here validates nothing.
    const ScopedFlag noValidation(m_validating);
    m_groupLetter->setFocus();
}

void frmMain::ReportIfNotStored(const std::optional<std::string>& failure) {
    if (!failure) return;
    m_boxes.Show({std::string(kNotStored) + "\r" + *failure, MessageButtons::Ok, MessageIcon::Exclamation,
                  MessageAnswer::Ok, ""});
}

void frmMain::CancelButtonClick() {
    // Cancel waits, like everything else, until a hand-off is over.
    if (m_handOff.Waiting()) return;
    Cancel();
}

void frmMain::Cancel() {
    const auto shown = static_cast<int16_t>(m_groupLetter->currentIndex());
    m_tables.Groups[shown] = m_shownRecord;
    ShowGroup(shown);
    // Cancel and Apply are disabled now; the focus goes where Apply leaves it,
    // never on to a button the operator did not choose.
    const ScopedFlag noValidation(m_validating);
    m_groupLetter->setFocus();
}
