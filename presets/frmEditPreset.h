#pragma once

#include <QDialog>

#include "platform/message_box.h"
#include "preset_edit.h"

class QComboBox;
class QLineEdit;
class QPushButton;

// Edits one preset's name, zone, daylight rule and display text. Loads from
// the exchange record and writes it back however it closes; only Cancel and
// Esc mark it cancelled, so the close box counts as OK.
class frmEditPreset : public QDialog {
    Q_OBJECT
public:
    // The lists are copied from the main window's zone, daylight and display-text boxes.
    frmEditPreset(QWidget* owner, PresetEdit& edit, const QComboBox* timeZone, const QComboBox* daylight,
                  const QComboBox* textDisplay, MessageBoxes& messages);
    ~frmEditPreset() override;

    void done(int result) override;
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FocusChanged(QWidget* old, QWidget* now);
    void TextDisplayChanged(const QString& text);

    PresetEdit& m_edit;
    MessageBoxes& m_messages;
    QLineEdit* m_presetName = nullptr;
    QComboBox* m_timeZone = nullptr;
    QComboBox* m_daylight = nullptr;
    QComboBox* m_textDisplay = nullptr;
    QPushButton* m_cancelButton = nullptr;
    QPushButton* m_okButton = nullptr;
    bool m_checkingName = false;
};
