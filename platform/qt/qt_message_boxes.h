#pragma once

#include <QPointer>
#include <QString>
#include <vector>

#include "platform/message_box.h"

class QMessageBox;

// Message boxes on QMessageBox, over the active window.
class QtMessageBoxes : public MessageBoxes {
public:
    MessageAnswer Show(const MessageRequest& request) override;

    // The program is ending: the boxes open now close with the answer of
    // Esc (Cancel where there is one), and every later request gets that
    // answer at once, without a box.
    void AnswerEverythingAsEscape();
    [[nodiscard]] bool AnsweringAsEscape() const { return m_ending; }

private:
    bool m_ending = false;
    std::vector<QPointer<QMessageBox>> m_open;
};

// How wide a window must be for the window manager to show its title whole
// beside its icon and its title-bar buttons.
[[nodiscard]] int WidthForTitle(const QString& title);

// Fills a box for the request: the text (a carriage return is a line
// break), the title (the program's when empty), icon, buttons, default and
// escape buttons. Kept apart from Show for tests.
void PrepareMessageBox(QMessageBox& box, const MessageRequest& request);
[[nodiscard]] MessageAnswer AnswerOf(const QMessageBox& box);
