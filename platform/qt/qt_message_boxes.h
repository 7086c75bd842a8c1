#pragma once

#include "platform/message_box.h"

class QMessageBox;

// Message boxes on QMessageBox, over the active window.
class QtMessageBoxes : public MessageBoxes {
public:
    MessageAnswer Show(const MessageRequest& request) override;
};

// Fills a box for the request: the text (a carriage return is a line
// break), the title (the program's when empty), icon, buttons, default and
// escape buttons. Kept apart from Show for tests.
void PrepareMessageBox(QMessageBox& box, const MessageRequest& request);
[[nodiscard]] MessageAnswer AnswerOf(const QMessageBox& box);
