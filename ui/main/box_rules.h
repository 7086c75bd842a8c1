#pragma once

#include <QChar>

#include "core/record_text.h"

// What the main window's text boxes take.

inline constexpr int kDisplayTextLimit = kDisplayTextLength;

// Texts that go into saved groups and packets: one Latin-1 byte per
// character, and no TAB, CR or LF, which would split a saved record.
inline bool AcceptableCharacter(QChar c) {
    return c.unicode() <= 0xFF && !IsRecordBreak(static_cast<char>(c.unicode()));
}

// A key's character that the boxes take as printable: code 32 or more, but
// not the Delete character some platforms give the Delete key.
inline bool Printable(QChar c) {
    return c.unicode() >= 32 && c.unicode() != 127;
}
