/*
 * Builds the presets dialog, keeps its name list in step with the preset store, and runs the
 * create, edit, remove and select actions. The constructor loads the store and fills the list box
 * once by hand. It then gives the store an observer whose three callbacks insert, remove and
 * select list entries with the box's signals blocked, so the store's own changes never come back
 * through PresetNameSelected. Every selection, from the user or the store, ends in
 * SelectionChanged, which fills the three read-only boxes from the main window's lists and stores
 * the position in the settings. Each change to the presets rewrites the file at once, then saves
 * the position and refreshes the buttons.
 */
#include "frmPresets.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

#include "core/clock_text.h"
#include "dialog_layout.h"
#include "frmEditPreset.h"
#include "preset_texts.h"
#include "ui/accessible_label.h"
#include "ui/keyboard_activation.h"
#include "ui/latin1.h"
#include "ui/popup_width.h"

using namespace preset_dialogs;

namespace {

// Every button is the same 1215 by 375 twips, and the & in the caption marks its Alt shortcut
// letter.
QPushButton* AddButton(QWidget* parent, const char* name, const char* caption, int left, int top) {
    auto* button = new QPushButton(FromLatin1(caption), parent);
    button->setObjectName(FromLatin1(name));
    PlaceInTwips(button, left, top, 1215, 375);
    return button;
}

// The boxes only show the selected preset; being read-only, they cannot change it, so the edit
// dialog is the one way to alter a preset.
QLineEdit* AddReadOnlyBox(QWidget* parent, const char* name, int left, int top, int width) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(FromLatin1(name));
    box->setReadOnly(true);
    PlaceInTwips(box, left, top, width, 285);
    return box;
}

}  // namespace

frmPresets::frmPresets(QWidget* owner, QComboBox* timeZone, QComboBox* daylight, QComboBox* textDisplay,
                       SettingsStore& settings, MessageBoxes& messages, FileSystem& files, PresetsPlace place,
                       std::function<void(QWidget*)> openHelpMenu)
    : QDialog(owner),
      m_mainTimeZone(timeZone),
      m_mainDaylight(daylight),
      m_mainTextDisplay(textDisplay),
      m_settings(settings),
      m_messages(messages),
      m_openHelpMenu(std::move(openHelpMenu)),
      m_store(files, std::move(place)) {
    setObjectName(QStringLiteral("frmPresets"));
    SetUpPresetDialog(this, owner, kPresetsTitle, 8040, 3120);

    QLabel* nameLabel = AddTwipsLabel(this, "Preset Name", 240, 120);
    m_presetName = new QComboBox(this);
    m_presetName->setObjectName(QStringLiteral("PresetName"));
    m_presetName->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    PlaceInTwips(m_presetName, 240, 360, 2895, 315);
    m_editButton = AddButton(this, "EditButton", "&Edit...", 3480, 360);
    m_newButton = AddButton(this, "NewButton", "&New...", 5040, 360);
    m_removeButton = AddButton(this, "RemoveButton", "&Remove", 6600, 360);
    QLabel* zoneLabel = AddTwipsLabel(this, "Time Zone", 240, 840);
    m_timeZone = AddReadOnlyBox(this, "TimeZone", 240, 1080, 7575);
    QLabel* daylightLabel = AddTwipsLabel(this, "Daylight Savings", 240, 1560);
    m_daylight = AddReadOnlyBox(this, "Daylight", 240, 1800, 7575);
    QLabel* textLabel = AddTwipsLabel(this, "Text Display", 240, 2280);
    m_textDisplay = AddReadOnlyBox(this, "TextDisplay", 240, 2520, 3000);
    m_helpButton = AddButton(this, "HelpButton", "&Help...", 3480, 2520);
    TrackActivation(m_helpButton);
    m_cancelButton = AddButton(this, "CancelButton", "&Cancel", 5040, 2520);
    m_selectButton = AddButton(this, "SelectButton", "&Select", 6600, 2520);
    TieLabel(nameLabel, m_presetName);
    WidenPopupToEntries(m_presetName);
    TieLabel(zoneLabel, m_timeZone);
    TieLabel(daylightLabel, m_daylight);
    TieLabel(textLabel, m_textDisplay);

    // Each call links one widget to the next, so Tab moves through the ten widgets in this order
    // with nine links.
    const QList<QWidget*> focusOrder = {m_presetName,   m_editButton,  m_newButton,   m_removeButton,
                                        m_timeZone,     m_daylight,    m_textDisplay, m_helpButton,
                                        m_cancelButton, m_selectButton};
    for (qsizetype i = 1; i < focusOrder.size(); ++i) setTabOrder(focusOrder[i - 1], focusOrder[i]);
    m_presetName->setFocus();

    // This fires only for index changes made outside a QSignalBlocker, which in practice means
    // picks by the user.
    connect(m_presetName, &QComboBox::currentIndexChanged, this, &frmPresets::PresetNameSelected);
    connect(m_editButton, &QPushButton::clicked, this, [this] { EditPreset(true); });
    connect(m_newButton, &QPushButton::clicked, this, [this] { EditPreset(false); });
    connect(m_removeButton, &QPushButton::clicked, this, &frmPresets::RemoveButtonClick);
    connect(m_helpButton, &QPushButton::clicked, this, [this] {
        if (m_openHelpMenu) m_openHelpMenu(m_helpButton);
    });
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_selectButton, &QPushButton::clicked, this, &frmPresets::SelectButtonClick);

    // A load failure is shown but does not stop the dialog: it goes on with whatever the store
    // holds, which is empty when the file could not be read or is not a file.
    Report(m_store.Load());
    QStringList names;
    names.reserve(m_store.ListCount());
    for (int i = 0; i < m_store.ListCount(); ++i) names.push_back(FromLatin1(m_store.ListName(i)));
    {
        // Adding items to an empty box makes the first one current; blocking signals keeps that
        // from running PresetNameSelected, and -1 leaves nothing shown until the store selects.
        const QSignalBlocker blocker(m_presetName);
        m_presetName->addItems(names);
        m_presetName->setCurrentIndex(-1);
    }
    // From here on the list box follows every change the store makes.
    m_store.SetObserver({
        [this](int position, const std::string& name) {
            const QSignalBlocker blocker(m_presetName);
            m_presetName->insertItem(position, FromLatin1(name));
        },
        [this](int position) {
            const QSignalBlocker blocker(m_presetName);
            m_presetName->removeItem(position);
        },
        [this](int position) {
            {
                // The position is set with signals off and SelectionChanged is called directly, so
                // a selection made by the store is not fed back to it through FollowSelection.
                const QSignalBlocker blocker(m_presetName);
                m_presetName->setCurrentIndex(position);
            }
            SelectionChanged();
        },
    });
    // Starts at the saved position when it still lies inside the list, else at the first entry, or
    // at none for an empty list; the selected callback then fills the boxes.
    m_store.SelectPosition(InitialListPosition(m_settings, m_store.ListCount()));
    UpdatePresetButtons();
}

void frmPresets::SavePresets() {
    Report(m_store.SavePresets());
}

void frmPresets::Report(PresetsFileStatus status) {
    // Success stays silent; any other status becomes one OK message naming the file by its native
    // path, for example with backslashes on Windows.
    if (status == PresetsFileStatus::Done) return;
    const QString shown = QDir::toNativeSeparators(QString::fromStdString(m_store.PresetsPath()));
    m_messages.Show(PresetsFileMessage(status, ToLatin1(shown)));
}

void frmPresets::UpdatePresetButtons() {
    const bool any = m_store.PresetCount() > 0;
    m_removeButton->setEnabled(any);
    m_editButton->setEnabled(any);
    m_selectButton->setEnabled(any);
    // With no presets only New, Help and Cancel remain usable, and Cancel becomes the default
    // button so Enter does not land on a disabled Select.
    m_selectButton->setDefault(any);
    m_cancelButton->setDefault(!any);
}

// The :: prefix calls the free SavePresetIndex rather than this member, which would otherwise call
// itself.
void frmPresets::SavePresetIndex() {
    ::SavePresetIndex(m_settings, m_store.SelectedPosition());
}

void frmPresets::PresetNameSelected(int position) {
    // The store takes the new position first so that SelectedName in SelectionChanged reads it.
    m_store.FollowSelection(position);
    SelectionChanged();
}

void frmPresets::SelectionChanged() {
    // FindPreset returns an index into the store's file-order records, not a list position; -1
    // means no preset is selected, so the boxes are emptied.
    const int index = m_store.FindPreset(m_store.SelectedName());
    if (index == -1) {
        m_timeZone->clear();
        m_daylight->clear();
        m_textDisplay->clear();
        return;
    }
    const PresetRecord& preset = m_store.Presets()[index];
    // The zone and rule are shown as the main window's own list texts at the stored positions;
    // without a main box the field stays blank.
    m_timeZone->setText(m_mainTimeZone ? m_mainTimeZone->itemText(preset.ZoneIndex) : QString());
    m_daylight->setText(m_mainDaylight ? m_mainDaylight->itemText(preset.DaylightIndex) : QString());
    m_textDisplay->setText(FromLatin1(preset.DisplayText));
    // Because this runs for every selection, including one the store makes after an add or remove,
    // the position is always remembered for the next opening.
    SavePresetIndex();
}

void frmPresets::SelectButtonClick() {
    const int index = m_store.FindPreset(m_store.SelectedName());
    if (index == -1) return;
    const PresetRecord& preset = m_store.Presets()[index];
    // The choice is stored before accept so that Chosen holds it once exec returns.
    m_chosen = PresetChoice{preset.ZoneIndex, preset.DaylightIndex, preset.DisplayText};
    accept();
}

void frmPresets::RemoveButtonClick() {
    const std::string name = m_store.SelectedName();
    // The name sits on its own line in quotes between the two texts; only a Yes answer removes the
    // preset.
    const MessageRequest question{
        std::string(kRemoveQuestionFirstLine) + "\r\"" + name + "\"\r" + kRemoveQuestionLastLines,
        MessageButtons::YesNo, MessageIcon::Question, MessageAnswer::No, kRemovePresetTitle};
    if (m_messages.Show(question) != MessageAnswer::Yes) return;
    // RemovePreset updates the list box and moves the selection itself through the observer, so
    // only the file, the saved position and the buttons are left to do here.
    m_store.RemovePreset(m_store.FindPreset(name));
    SavePresets();
    SavePresetIndex();
    UpdatePresetButtons();
}

void frmPresets::EditPreset(bool editing) {
    PresetEdit& edit = m_presetEdit;
    // Reset on each call so nothing from an earlier edit carries over.
    edit = PresetEdit{};
    const int index = m_store.FindPreset(m_store.SelectedName());
    if (index != -1) {
        const PresetRecord& preset = m_store.Presets()[index];
        edit.ZoneIndex = preset.ZoneIndex;
        edit.DaylightIndex = preset.DaylightIndex;
        edit.DisplayText = preset.DisplayText;
        // New starts from the selected preset's zone, rule and text but with an empty name; Edit
        // also keeps the name.
        if (editing) edit.Name = preset.Name;
    }
    edit.MaxNameLength = kMaxPresetNameLength;

    // The loop repeats only after the user declines to replace a duplicate, to ask for another
    // name.
    for (;;) {
        edit.Cancelled = false;
        {
            // The dialog is scoped so it is destroyed before any message box below; it writes the
            // record back however it closes.
            frmEditPreset dialog(this, edit, m_mainTimeZone, m_mainDaylight, m_mainTextDisplay, m_messages);
            dialog.exec();
        }
        // Only Cancel or Esc abandon the edit; closing with the close box goes on as if OK were
        // pressed.
        if (edit.Cancelled) return;
        edit.Name = TrimBlanks(edit.Name);
        // A blank or overlong name ends the edit silently with the store unchanged; for example, a
        // name of only spaces trims to empty.
        if (edit.Name.empty() || static_cast<int>(edit.Name.size()) > kMaxPresetNameLength) return;
        const int existing = m_store.FindPreset(edit.Name);
        // When editing, a preset whose name matches the new one, ignoring case, is replaced
        // without asking; RemovePreset ignores -1 when there is no match.
        if (editing) {
            m_store.RemovePreset(existing);
            break;
        }
        if (existing == -1) break;
        const MessageRequest question{kDuplicateQuestion, MessageButtons::YesNo, MessageIcon::Question,
                                      MessageAnswer::No, kCreatePresetTitle};
        // Yes replaces the old preset; No clears the name and reopens the dialog with the zone,
        // rule and text kept.
        if (m_messages.Show(question) == MessageAnswer::Yes) {
            m_store.RemovePreset(existing);
            break;
        }
        edit.Name.clear();
    }

    // The new preset goes to the end of the file order and to its sorted place in the list;
    // selecting it by list position then fills the boxes through the observer.
    m_store.AddPreset(edit.Name, edit.ZoneIndex, edit.DaylightIndex, edit.DisplayText);
    SavePresets();
    m_store.SelectPosition(m_store.FindPresetInList(edit.Name));
    SavePresetIndex();
    UpdatePresetButtons();
}
