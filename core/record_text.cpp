/*
 * Stops texts from breaking the TAB-separated stored records they go into, and splits a stored
 * history back into entries.
 */
#include "record_text.h"

#include "clock_text.h"

bool IsRecordBreak(char c) {
    return c == '\t' || c == '\r' || c == '\n';
}

std::string CleanRecordText(const std::string& text) {
    std::string clean = text;
    for (char& c : clean) {
        if (IsRecordBreak(c)) c = ' ';
    }
    return clean;
}

std::vector<std::string> SplitStoredHistory(const std::string& stored) {
    std::vector<std::string> entries;
    size_t start = 0;
    // Example with "a<TAB>b": "a" ends at the TAB, "b" takes the rest, and start then passes the
    // end, which stops the loop. Pieces that trim to empty are dropped, so fewer entries can come
    // back.
    for (int piece = 0; piece < kSavedHistoryEntries && start <= stored.size(); ++piece) {
        // The last piece takes the rest of the text, its TABs with it (as blanks).
        size_t end = piece + 1 < kSavedHistoryEntries ? stored.find('\t', start) : std::string::npos;
        if (end == std::string::npos) end = stored.size();
        const std::string entry = TrimBlanks(CleanRecordText(stored.substr(start, end - start)));
        if (!entry.empty()) entries.push_back(entry);
        start = end + 1;
    }
    return entries;
}
