// The recent-entry histories of the clock list and the display text.

#include <QComboBox>
#include <QLineEdit>

#include "core/clock_text.h"
#include "core/record_text.h"
#include "core/settings.h"
#include "frmMain.h"
#include "ui/latin1.h"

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
