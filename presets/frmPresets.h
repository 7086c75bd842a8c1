#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <optional>

#include "core/file_places.h"
#include "core/preset_choice.h"
#include "platform/file_system.h"
#include "platform/message_box.h"
#include "platform/settings_store.h"
#include "preset_edit.h"
#include "presets_store.h"

class QComboBox;
class QLineEdit;
class QPushButton;

// Lists the presets by name, shows the selected one, and creates, edits,
// removes and selects presets. Every change rewrites the presets file at
// once. Select closes the dialog as accepted and hands back the preset's
// zone, rule and text; Cancel, Esc and the close box reject it.
class frmPresets : public QDialog {
    Q_OBJECT
public:
    // timeZone, daylight and textDisplay are the main window's boxes: only
    // their lists are read. openHelpMenu opens the help popup menu over the
    // given window.
    frmPresets(QWidget* owner, QComboBox* timeZone, QComboBox* daylight, QComboBox* textDisplay,
               SettingsStore& settings, MessageBoxes& messages, FileSystem& files, PresetsPlace place,
               std::function<void(QWidget*)> openHelpMenu);

    // Rewrites the presets file from the store and reports a failure.
    void SavePresets();
    void UpdatePresetButtons();
    void SavePresetIndex();
    void EditPreset(bool editing);

    // The preset Select chose; none when the dialog was not closed by Select.
    [[nodiscard]] const std::optional<PresetChoice>& Chosen() const { return m_chosen; }

private:
    void PresetNameSelected(int position);
    void SelectionChanged();
    void SelectButtonClick();
    void RemoveButtonClick();
    void Report(PresetsFileStatus status);

    QComboBox* m_mainTimeZone;
    QComboBox* m_mainDaylight;
    QComboBox* m_mainTextDisplay;
    SettingsStore& m_settings;
    MessageBoxes& m_messages;
    std::function<void(QWidget*)> m_openHelpMenu;
    PresetStore m_store;
    PresetEdit m_presetEdit;
    std::optional<PresetChoice> m_chosen;

    QComboBox* m_presetName = nullptr;
    QPushButton* m_editButton = nullptr;
    QPushButton* m_newButton = nullptr;
    QPushButton* m_removeButton = nullptr;
    QLineEdit* m_timeZone = nullptr;
    QLineEdit* m_daylight = nullptr;
    QLineEdit* m_textDisplay = nullptr;
    QPushButton* m_helpButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
    QPushButton* m_selectButton = nullptr;
};
