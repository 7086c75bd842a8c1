#include "frmEditPreset.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QValidator>

#include "core/app_info.h"
#include "core/clock_text.h"
#include "dialog_layout.h"
#include "preset_texts.h"
#include "presets_store.h"
#include "ui/accessible_label.h"
#include "ui/eliding_combo.h"
#include "ui/popup_width.h"

using namespace preset_dialogs;

namespace {

// What the presets file cannot carry back: a double quote ends a field when
// read, line ends and other control characters end a record, and the file
// holds Latin-1 only.
bool FitsPresetFile(QChar c) {
    return c.unicode() >= 32 && c.unicode() <= 255 && c != QLatin1Char('"');
}

QString WithoutUnfitCharacters(const QString& text) {
    QString kept;
    for (const QChar c : text)
        if (FitsPresetFile(c)) kept += c;
    return kept;
}

// Refuses typed or pasted text holding a character the presets file cannot carry.
class PresetTextValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override {
        for (const QChar c : input)
            if (!FitsPresetFile(c)) return Invalid;
        return Acceptable;
    }
};

void CopyItems(QComboBox* to, const QComboBox* from) {
    if (!from) return;
    QStringList items;
    items.reserve(from->count());
    for (int i = 0; i < from->count(); ++i) items.push_back(from->itemText(i));
    to->addItems(items);
}

}  // namespace

frmEditPreset::frmEditPreset(QWidget* owner, PresetEdit& edit, const QComboBox* timeZone,
                             const QComboBox* daylight, const QComboBox* textDisplay, MessageBoxes& messages)
    : QDialog(owner), m_edit(edit), m_messages(messages) {
    setObjectName(QStringLiteral("frmEditPreset"));
    SetUpPresetDialog(this, owner, kEditPresetTitle, 8040, 3120);

    QLabel* nameLabel = AddTwipsLabel(this, "Preset Name", 240, 120);
    m_presetName = new QLineEdit(this);
    m_presetName->setObjectName(QStringLiteral("PresetName"));
    PlaceInTwips(m_presetName, 240, 360, 2805, 315);

    QLabel* zoneLabel = AddTwipsLabel(this, "Time Zone", 240, 840);
    m_timeZone = new ElidingComboBox(this);
    m_timeZone->setObjectName(QStringLiteral("TimeZone"));
    PlaceInTwips(m_timeZone, 240, 1080, 7575, 315);

    QLabel* daylightLabel = AddTwipsLabel(this, "Daylight Savings", 240, 1560);
    m_daylight = new ElidingComboBox(this);
    m_daylight->setObjectName(QStringLiteral("Daylight"));
    PlaceInTwips(m_daylight, 240, 1800, 7575, 315);

    QLabel* textLabel = AddTwipsLabel(this, "Text Display", 240, 2280);
    m_textDisplay = new QComboBox(this);
    m_textDisplay->setObjectName(QStringLiteral("TextDisplay"));
    m_textDisplay->setEditable(true);
    m_textDisplay->setInsertPolicy(QComboBox::NoInsert);
    m_textDisplay->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    PlaceInTwips(m_textDisplay, 240, 2520, 2415, 315);
    TieLabel(nameLabel, m_presetName);
    TieLabel(zoneLabel, m_timeZone);
    TieLabel(daylightLabel, m_daylight);
    TieLabel(textLabel, m_textDisplay);
    for (QComboBox* box : {m_timeZone, m_daylight, m_textDisplay}) WidenPopupToEntries(box);

    m_cancelButton = new QPushButton(QStringLiteral("&Cancel"), this);
    m_cancelButton->setObjectName(QStringLiteral("CancelButton"));
    PlaceInTwips(m_cancelButton, 5040, 2520, 1215, 375);
    m_okButton = new QPushButton(QStringLiteral("&OK"), this);
    m_okButton->setObjectName(QStringLiteral("OKButton"));
    PlaceInTwips(m_okButton, 6600, 2520, 1215, 375);
    m_okButton->setDefault(true);

    setTabOrder(m_presetName, m_timeZone);
    setTabOrder(m_timeZone, m_daylight);
    setTabOrder(m_daylight, m_textDisplay);
    setTabOrder(m_textDisplay, m_cancelButton);
    setTabOrder(m_cancelButton, m_okButton);

    CopyItems(m_timeZone, timeZone);
    CopyItems(m_daylight, daylight);
    CopyItems(m_textDisplay, textDisplay);

    m_presetName->setText(FromLatin1(m_edit.Name));
    m_timeZone->setCurrentIndex(m_edit.ZoneIndex);
    m_daylight->setCurrentIndex(m_edit.DaylightIndex);
    connect(m_textDisplay, &QComboBox::editTextChanged, this, &frmEditPreset::TextDisplayChanged);
    m_textDisplay->setEditText(FromLatin1(m_edit.DisplayText));
    m_presetName->setEnabled(m_edit.Name.empty());

    m_presetName->setValidator(new PresetTextValidator(m_presetName));
    m_textDisplay->setValidator(new PresetTextValidator(m_textDisplay));
    // Typed keys reach the focused combo box, which hands them to its line edit
    // without passing that edit's event filters; keys sent to the edit itself
    // do pass them. Watching both sees every key once.
    m_presetName->installEventFilter(this);
    m_textDisplay->installEventFilter(this);
    m_textDisplay->lineEdit()->installEventFilter(this);

    if (m_presetName->isEnabled()) {
        m_presetName->setFocus();
    } else {
        m_timeZone->setFocus();
    }

    connect(m_okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancelButton, &QPushButton::clicked, this, &frmEditPreset::reject);
    connect(qApp, &QApplication::focusChanged, this, &frmEditPreset::FocusChanged);
}

// Focus moves while the child controls are destroyed; this dialog no longer hears of it then.
frmEditPreset::~frmEditPreset() {
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
    m_presetName->removeEventFilter(this);
    m_textDisplay->removeEventFilter(this);
    m_textDisplay->lineEdit()->removeEventFilter(this);
}

// A history entry may hold a character the file cannot carry; the box never keeps one.
void frmEditPreset::TextDisplayChanged(const QString& text) {
    const QString kept = WithoutUnfitCharacters(text);
    if (kept != text) m_textDisplay->setEditText(kept);
}

bool frmEditPreset::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        QLineEdit* box = nullptr;
        if (watched == m_presetName) {
            box = m_presetName;
        } else if (watched == m_textDisplay || watched == m_textDisplay->lineEdit()) {
            box = m_textDisplay->lineEdit();
        }
        const auto* key = static_cast<QKeyEvent*>(event);
        const QString typed = key->text();
        // Printable characters stop at the limit; Backspace, Delete, shortcuts such as
        // the clipboard keys, and typing over a selection always pass. Ctrl+Alt is AltGr.
        const Qt::KeyboardModifiers mods = key->modifiers();
        const bool shortcut = (mods & (Qt::ControlModifier | Qt::MetaModifier)) && !(mods & Qt::AltModifier);
        if (box && !shortcut && !typed.isEmpty() && typed.front().unicode() >= 32 &&
            typed.front().unicode() != 127) {
            const int limit = box == m_presetName ? m_edit.MaxNameLength : kMaxPresetTextLength;
            if (box->text().size() == limit && !box->hasSelectedText()) return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmEditPreset::FocusChanged(QWidget* old, QWidget* now) {
    if (m_checkingName || old != m_presetName || !now || now == m_cancelButton || !isAncestorOf(now)) return;
    if (!TrimBlanks(ToLatin1(m_presetName->text())).empty()) return;
    m_checkingName = true;
    m_messages.Show(
        {kEnterNameText, MessageButtons::Ok, MessageIcon::Exclamation, MessageAnswer::Ok, kProgramTitle});
    m_presetName->setFocus();
    m_checkingName = false;
}

void frmEditPreset::reject() {
    m_edit.Cancelled = true;
    QDialog::reject();
}

void frmEditPreset::done(int result) {
    m_edit.Name = ToLatin1(m_presetName->text());
    m_edit.ZoneIndex = static_cast<int16_t>(m_timeZone->currentIndex());
    m_edit.DaylightIndex = static_cast<int16_t>(m_daylight->currentIndex());
    m_edit.DisplayText = ToLatin1(m_textDisplay->currentText());
    QDialog::done(result);
}

// The close box closes as OK does.
void frmEditPreset::closeEvent(QCloseEvent* event) {
    if (isVisible()) accept();
    event->accept();
}
