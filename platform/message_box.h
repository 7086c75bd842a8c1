#pragma once

#include <string>

enum class MessageButtons { Ok, YesNo, YesNoCancel };
enum class MessageIcon { None, Critical, Question, Exclamation, Information };
enum class MessageAnswer { Ok, Yes, No, Cancel };

// One message box. The text uses a single carriage return (code 13) as its
// line break; an empty title means the program's title.
struct MessageRequest {
    std::string text;
    MessageButtons buttons = MessageButtons::Ok;
    MessageIcon icon = MessageIcon::None;
    MessageAnswer defaultButton = MessageAnswer::Ok;
    std::string title;
    bool operator==(const MessageRequest&) const = default;
};

class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    // Shows the box modally and returns the operator's answer. Esc and the
    // close box answer Cancel where there is a Cancel button, else No or Ok.
    virtual MessageAnswer Show(const MessageRequest& request) = 0;
};
