// Apply and Cancel of the main window.

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "core/clock_text.h"
#include "core/record_text.h"
#include "core/settings.h"
#include "frmMain.h"
#include "link/send_cycle.h"
#include "main_texts.h"
#include "scoped_flag.h"

namespace {

std::string MoveQuestion(const ClockSet& conflict, int count, int16_t from, int16_t to) {
    const std::string list = FormatClockList(conflict);
    if (count == 1) {
        return "Clock Number " + list + " is currently in Group " + LetterOfGroup(from) + "\r" +
               "Do you want to MOVE it to Group " + LetterOfGroup(to) + "?";
    }
    return "Clock Numbers " + list + " are currently in Group " + LetterOfGroup(from) + "\r" +
           "Do you want to MOVE them to Group " + LetterOfGroup(to) + "?";
}

}  // namespace

void frmMain::ApplyButtonClick() {
    // An Apply or a function key already waiting for the sender finishes first.
    if (HandOffWaiting() || !m_applyButton->isEnabled()) return;
    m_applyBusy = true;
    Apply();
    m_applyBusy = false;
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
        m_groupClockNumbers->setFocus();
        return;
    }
    const int32_t duration = ParseDuration(BoxText(m_duration));
    if (duration < 0) {
        Message(kDurationError);
        m_duration->setFocus();
        return;
    }

    bool refused = false;
    for (int16_t other = 0; other < kGroupCount; ++other) {
        if (other == applied) continue;
        GroupRecord& group = m_tables.Groups[other];
        ClockSet conflict{};
        int count = 0;
        for (int n = 0; n < kClockCount; ++n) {
            if (edited[n] != 0 && group.Clocks[n] != 0) {
                conflict[n] = -1;
                ++count;
            }
        }
        if (count == 0) continue;
        const MessageAnswer answer =
            m_boxes.Show({MoveQuestion(conflict, count, other, applied), MessageButtons::YesNoCancel,
                          MessageIcon::Question, MessageAnswer::Cancel, ""});
        if (answer == MessageAnswer::Yes) {
            for (int n = 0; n < kClockCount; ++n) {
                if (conflict[n] != 0) group.Clocks[n] = 0;
            }
            SendGroupNow(m_tables, other, m_pump, m_pointer);
            SaveGroup(m_settings, m_tables.Groups, other);
        } else if (answer == MessageAnswer::Cancel) {
            Cancel();
            return;
        } else {
            for (int n = 0; n < kClockCount; ++n) {
                if (conflict[n] != 0) edited[n] = 0;
            }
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
    SendGroupNow(m_tables, applied, m_pump, m_pointer);
    // The group was just shown as applied: leaving a box here validates nothing.
    const ScopedFlag noValidation(m_validating);
    m_groupLetter->setFocus();
}

void frmMain::CancelButtonClick() {
    // Cancel waits, like everything else, until a hand-off is over.
    if (HandOffWaiting()) return;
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
