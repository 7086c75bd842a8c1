#pragma once

#include <string>
#include <vector>

// Texts kept in the saved group records and the recent-entry histories.
// Both are stored with TAB between their pieces, so a TAB, CR or LF inside a
// text would split it or end the record.

inline constexpr int kSavedHistoryEntries = 10;

// A display text holds at most this many characters: the packet's text field.
inline constexpr int kDisplayTextLength = 20;

// TAB, CR or LF.
[[nodiscard]] bool IsRecordBreak(char c);

// The text with each TAB, CR and LF turned into a blank.
[[nodiscard]] std::string CleanRecordText(const std::string& text);

// The entries of a stored history, in stored order: the text split at TABs
// into ten pieces at most, the tenth taking the rest of the text; each piece
// with TAB, CR and LF turned into blanks and trimmed of blanks; empty pieces
// are skipped.
[[nodiscard]] std::vector<std::string> SplitStoredHistory(const std::string& stored);
