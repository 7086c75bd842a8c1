// Key preview of the main window and the manufacturing-mode function keys.

#include <QAbstractItemView>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include "box_rules.h"
#include "core/command_codes.h"
#include "frmMain.h"
#include "frmMfgMode.h"
#include "link/send_cycle.h"
#include "mfg_password.h"
#include "ui/keyboard_activation.h"

namespace {

// The function-key command codes; 0 for any other key or modifier combination.
int CommandCodeOf(const QKeyEvent* key) {
    // Only Shift, Control and Alt are compared; any other modifier bit, such as the keypad flag,
    // is masked off and neither blocks nor changes a code. For example, Shift+F8 gives
    // kCommandFactoryReset, while plain F8 or Control+Shift+F8 gives 0.
    const Qt::KeyboardModifiers modifiers =
        key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    switch (key->key()) {
        case Qt::Key_F5:
            return modifiers == Qt::NoModifier ? kCommandF5 : 0;
        case Qt::Key_F6:
            return modifiers == Qt::NoModifier ? kCommandF6 : 0;
        case Qt::Key_F7:
            return modifiers == Qt::NoModifier ? kCommandF7 : 0;
        case Qt::Key_F8:
            return modifiers == Qt::ShiftModifier ? kCommandFactoryReset : 0;
        default:
            return 0;
    }
}

}  // namespace

// Key preview and list choices.

bool frmMain::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // While m_swallowMousePress is raised, the next press or double click that reaches this filter
    // is eaten and the flag dropped. The release that follows still passes.
    if (m_swallowMousePress.Raised() &&
        (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick)) {
        m_swallowMousePress.Drop();
        return true;
    }
    // Only key presses, mouse releases and wheel turns matter below; every other event passes
    // untouched.
    if (type != QEvent::KeyPress && type != QEvent::MouseButtonRelease && type != QEvent::Wheel) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget) return false;

    // Clicks and keys inside an open drop-down list choose an entry.
    for (auto [box, flag] :
         {std::pair{m_groupClockNumbers, &m_clockListChoice}, std::pair{m_textDisplay, &m_textListChoice}}) {
        // Returning false lets the list act on the click or key itself. The raised flag marks the
        // index change that follows as the user's choice.
        if (watched == box->view() || watched == box->view()->viewport()) {
            if (type == QEvent::MouseButtonRelease || type == QEvent::KeyPress) flag->Raise(this);
            return false;
        }
    }
    // Events for other top-level windows, such as an open dialog, are left alone.
    if (widget->window() != this) return false;
    // A wheel turn over a list or its line edit changes the entry without opening the list, so it
    // counts as a choice too. It is never consumed.
    if (type == QEvent::Wheel) {
        for (auto [box, flag] : {std::pair{m_groupClockNumbers, &m_clockListChoice},
                                 std::pair{m_textDisplay, &m_textListChoice}}) {
            if (widget == box || box->isAncestorOf(widget)) flag->Raise(this);
        }
        return false;
    }
    if (type != QEvent::KeyPress) return false;
    // A key goes to the focus widget first and, when that leaves it, on to
    // its parents: it is looked at once, where it arrived.
    if (event == m_keyEvent && m_keyReceiver && widget != m_keyReceiver &&
        widget->isAncestorOf(m_keyReceiver))
        return false;
    // The event and its first receiver are remembered so that, when Qt passes the same unhandled
    // key on to a parent, the check above recognises it and lets it through.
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
    // F1 with no Shift, Control or Alt opens the help topics when an action is set. It is consumed
    // either way.
    if (k == Qt::Key_F1 &&
        (key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) == 0) {
        if (m_helpTopicsAction) m_helpTopicsAction();
        return true;
    }
    // Enter on a focused button clicks that button, after marking it as keyboard-activated.
    // Anywhere else, Enter means Apply. The key is consumed even when nothing was clicked.
    if (k == Qt::Key_Return || k == Qt::Key_Enter) {
        if (auto* button = qobject_cast<QPushButton*>(receiver)) {
            MarkKeyboardActivation(button);
            if (button->isEnabled()) button->click();
        } else if (m_applyButton->isEnabled()) {
            m_applyButton->click();
        }
        return true;
    }
    if (k == Qt::Key_Escape) {
        // Escape is consumed even while Cancel is disabled, so it never reaches the focused
        // control.
        if (m_cancelButton->isEnabled()) m_cancelButton->click();
        return true;
    }
    // The receiver may be the combo box itself or a child of it, such as its line edit.
    const bool inClockList = receiver == m_groupClockNumbers || m_groupClockNumbers->isAncestorOf(receiver);
    const bool inText = receiver == m_textDisplay || m_textDisplay->isAncestorOf(receiver);
    if (inClockList || inText) {
        // These keys step through the list's entries, so the move is marked as a list choice
        // rather than typing, and the key passes on so that the combo box moves.
        if (k == Qt::Key_Up || k == Qt::Key_Down || k == Qt::Key_PageUp || k == Qt::Key_PageDown) {
            (inText ? m_textListChoice : m_clockListChoice).Raise(this);
            return false;
        }
    }
    const QString typed = key->text();
    // Keys with no text, and Tab or Backtab, pass on without marking anything, because they cannot
    // change the text.
    if (typed.isEmpty() || k == Qt::Key_Tab || k == Qt::Key_Backtab) return false;
    if (inClockList || inText) {
        const QChar c = typed.at(0);
        // A printable character that AcceptableCharacter rejects is swallowed. This is the same
        // rule that the validator applies to the whole text.
        if (Printable(c) && !AcceptableCharacter(c)) return true;
    }
    if (inClockList) {
        SetChanged(true);
    } else if (inText) {
        QLineEdit* edit = m_textDisplay->lineEdit();
        // At kDisplayTextLimit characters, with no selection for it to replace, another printable
        // character is swallowed before it can mark a change.
        if (edit->text().size() == kDisplayTextLimit && !edit->hasSelectedText() && Printable(typed.at(0)))
            return true;
        // The flag belongs to this keystroke only: a key that changes nothing
        // must not make the next change by the program pass for typing.
        m_textTyped.Raise(this);
        SetChanged(true);
    }
    return false;
}

void frmMain::HandleFunctionKey(int code) {
    // A second function key that arrives while one is running, for example during the password
    // dialog or the send, is ignored rather than nested.
    if (m_handOff.Waiting()) return;
    {
        const HandOffGuard::Hold waiting(m_handOff);
        RunFunctionKey(code);
    }
    // A close asked for while the hand-off waited is carried out here, once the Hold is gone.
    CloseIfRequested();
}

void frmMain::RunFunctionKey(int code) {
    // A value of 0 means manufacturing mode is off. The first function key then only asks for the
    // password and sends nothing, even when the password is accepted. The value -1 marks the mode
    // as on, so later keys send.
    if (m_tables.MfgMode == 0) {
        frmMfgMode dialog(
            this,
            [this](const QString& text) {
                // An injected check takes precedence. Otherwise the password is checked against
                // the settings.
                return m_passwordCheck ? m_passwordCheck(text) : CheckMfgPassword(m_settings, text);
            },
            m_boxes);
        if (dialog.exec() == QDialog::Accepted) {
            m_tables.MfgMode = -1;
            setWindowTitle(windowTitle() + kMfgTitleSuffix);
        }
        return;
    }
    if (code == kCommandFactoryReset) {
        const MessageAnswer answer =
            m_boxes.Show({"Reset Clock(s) to Factory Defaults\rARE YOU SURE?", MessageButtons::YesNo,
                          MessageIcon::None, MessageAnswer::Yes, "VelmKronvex Factory Reset"});
        if (answer != MessageAnswer::Yes) return;
    }
    // The command is set on the chosen group only for this send, then reset to 0, so that later
    // sends of the group carry no command.
    const auto group = static_cast<int16_t>(m_groupLetter->currentIndex());
    m_tables.Groups[group].Command = static_cast<int16_t>(code);
    SendGroupNow(m_tables, group, m_pump, m_pointer);
    m_tables.Groups[group].Command = 0;
}
