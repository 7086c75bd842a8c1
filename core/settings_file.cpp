/*
 * Reads and rewrites a settings file in the INI format QSettings uses. Parse splits the file into
 * logical lines, joins sections of the same name, and turns each key=value line into an Entry
 * under "section/key" in UTF-16; a later key of the same name replaces an earlier one. Value, Keys
 * and Set work only on keys directly in the Settings section and pass texts as Latin-1, while
 * entries of other sections are kept as read. Text writes every entry back, section by section, in
 * the escaped form QSettings writes.
 */
#include "settings_file.h"

#include <cstdint>

namespace {

// The section that Value, Keys and Set address.
constexpr std::u16string_view kSection = u"Settings";
// U+FFFD, written in place of undecodable UTF-8 and of a lone surrogate on writing.
constexpr char16_t kReplacement = 0xFFFD;
constexpr char kHexDigits[] = "0123456789ABCDEF";

bool IsLineBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The characters NextLine has to stop at; every other character belongs to the line as it stands.
bool IsLineSpecial(char c) {
    return c == '\n' || c == '\r' || c == '"' || c == ';' || c == '=' || c == '\\';
}

std::optional<int> HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return std::nullopt;
}

bool StartsWith(std::u16string_view text, std::u16string_view start) {
    return text.substr(0, start.size()) == start;
}

// Each byte becomes the code unit of the same value, so ToLatin1 gives back the same bytes for any
// text made this way.
std::u16string FromLatin1(const std::string& text) {
    std::u16string result;
    result.reserve(text.size());
    for (const char c : text) result += static_cast<char16_t>(static_cast<unsigned char>(c));
    return result;
}

// As QString::toLatin1: every code unit beyond Latin-1 becomes '?'.
std::string ToLatin1(std::u16string_view text) {
    std::string result;
    result.reserve(text.size());
    for (const char16_t c : text) result += c <= 0xFF ? static_cast<char>(c) : '?';
    return result;
}

// One logical line of the file, as QSettings splits it: blanks and line ends
// before it skipped, a line starting with ';' skipped whole, a ';' elsewhere
// outside quotes ending it, quotes and a backslash carrying it over a line end.
struct Line {
    size_t start = 0;
    size_t length = 0;
    std::optional<size_t> equals;  // the first '=' outside quotes
};

// Fills line with the next logical line from pos on, moves pos past it, and returns false at the
// end of data; offsets in line index data. A line ended by a ';' or a line end leaves pos on that
// character, so the next call skips a line end as a blank and reads a ';' as the start of a
// comment line.
bool NextLine(std::string_view data, size_t& pos, Line& line) {
    const size_t n = data.size();
    // The same Line is reused from call to call, so equals must be cleared first.
    line.equals.reset();
    size_t start = pos;
    while (start < n && IsLineBlank(data[start])) ++start;
    size_t i = start;
    bool inQuotes = false;
    bool ended = false;
    while (i < n && !ended) {
        while (i < n && !IsLineSpecial(data[i])) ++i;
        if (i == n) break;
        const char c = data[i++];
        if (c == '=') {
            if (!inQuotes && !line.equals) line.equals = i - 1;
        } else if (c == '\n' || c == '\r') {
            // A line end right at start is stepped over by moving start, so a line never begins
            // with one.
            if (i == start + 1) {
                ++start;
            } else if (!inQuotes) {
                --i;
                ended = true;
            }
        } else if (c == '\\') {
            // A backslash takes the next character with it, so an escaped quote, ';', '=' or line
            // end does not act. A CR LF or LF CR pair after it is taken whole.
            if (i < n) {
                const char next = data[i++];
                if (i < n) {
                    const char after = data[i];
                    if ((next == '\n' && after == '\r') || (next == '\r' && after == '\n')) ++i;
                }
            }
        } else if (c == '"') {
            // A quote taken by a backslash above never reaches this toggle.
            inQuotes = !inQuotes;
        } else if (i == start + 1) {  // ';' opening a comment line
            while (i < n && data[i] != '\n' && data[i] != '\r') ++i;
            while (i < n && IsLineBlank(data[i])) ++i;
            // The comment and the blanks after it are dropped by moving start, and the scan goes
            // on with the next line in the same call.
            start = i;
        } else if (!inQuotes) {
            --i;
            ended = true;
        }
    }
    pos = i;
    line.start = start;
    line.length = i - start;
    // Length is zero only when the end of data was reached after nothing but blanks and comment
    // lines.
    return line.length > 0;
}

// Writes one UTF-16 unit below U+10000, otherwise a surrogate pair. For example, U+1F600 is 0xF600
// after the subtraction, giving 0xD800 + 0x3D and 0xDC00 + 0x200.
void AppendCodePoint(std::u16string& out, uint32_t code) {
    if (code < 0x10000) {
        out += static_cast<char16_t>(code);
    } else {
        code -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (code >> 10));
        out += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
    }
}

// UTF-8 to UTF-16 as Qt's decoder does it, piece by piece: a faulty
// sequence gives U+FFFD for its first byte and decoding goes on after that
// byte; a sequence cut off at the end of a piece waits for the next piece
// (where a fault costs the new piece its first byte), and one still
// incomplete at the end of the value is dropped.
class Utf8Decoder {
public:
    // m_pending lives between calls, so one decoder must see the pieces of one text in order.
    void Decode(std::string_view bytes, std::u16string& out) {
        size_t k = 0;
        // A sequence left open by the last piece is completed with just enough bytes of the new
        // one to make four.
        if (!m_pending.empty()) {
            const std::string joined = m_pending + std::string(bytes.substr(0, 4 - m_pending.size()));
            size_t used = 0;
            uint32_t code = 0;
            switch (One(joined, used, code)) {
                // The joined text reaches four bytes, the longest sequence, whenever the piece is
                // long enough. Incomplete therefore means the whole piece was used up, and all the
                // bytes wait for the next piece.
                case Outcome::Incomplete:
                    m_pending = joined;
                    return;
                case Outcome::Fault:
                    out += kReplacement;
                    // One replacement covers the pending bytes, and decoding resumes at the
                    // piece's second byte.
                    k = 1;
                    break;
                case Outcome::Done:
                    AppendCodePoint(out, code);
                    // Only the bytes this piece gave to the sequence are skipped: two pending
                    // bytes of a three-byte sequence give k = 1.
                    k = used - m_pending.size();
                    break;
            }
            m_pending.clear();
        }
        while (k < bytes.size()) {
            size_t used = 0;
            uint32_t code = 0;
            switch (One(bytes.substr(k), used, code)) {
                case Outcome::Incomplete:
                    // One reports Incomplete only when fewer bytes remain than the lead byte asks
                    // for, so the tail kept here is always the end of the piece.
                    m_pending = bytes.substr(k);
                    return;
                case Outcome::Fault:
                    out += kReplacement;
                    ++k;
                    break;
                case Outcome::Done:
                    AppendCodePoint(out, code);
                    k += used;
                    break;
            }
        }
    }

    // The end of a text decoded in one piece: a sequence still open gives
    // U+FFFD for each of its bytes.
    void Finish(std::u16string& out) {
        out.append(m_pending.size(), kReplacement);
        m_pending.clear();
    }

private:
    enum class Outcome { Done, Fault, Incomplete };

    static bool Continues(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

    // Reads one sequence at the start of s, which must not be empty.
    static Outcome One(std::string_view s, size_t& used, uint32_t& code) {
        const auto lead = static_cast<unsigned char>(s[0]);
        size_t length = 0;
        uint32_t least = 0;
        if (lead < 0x80) {
            code = lead;
            used = 1;
            return Outcome::Done;
        }
        // Bytes 0x80 to 0xBF cannot start a sequence, and 0xC0 and 0xC1 would only start overlong
        // forms. From 0xF5 on, the code would pass U+10FFFF.
        if (lead < 0xC2 || lead >= 0xF5) return Outcome::Fault;
        if (lead < 0xE0) {
            length = 2;
            least = 0x80;
        } else if (lead < 0xF0) {
            length = 3;
            least = 0x800;
        } else {
            length = 4;
            least = 0x10000;
        }
        // A short tail is invalid as soon as one of its bytes is not a continuation byte, so only
        // a tail that could still become valid waits.
        if (s.size() < length) {
            for (size_t b = 1; b < s.size(); ++b) {
                if (!Continues(s[b])) return Outcome::Fault;
            }
            return Outcome::Incomplete;
        }
        // The lead keeps 7 - length payload bits, a mask of 0x1F, 0x0F or 0x07. C3 A9 gives 0x03
        // << 6 | 0x29 = U+00E9.
        code = lead & (0x7F >> length);
        for (size_t b = 1; b < length; ++b) {
            if (!Continues(s[b])) return Outcome::Fault;
            code = code << 6 | (static_cast<unsigned char>(s[b]) & 0x3F);
        }
        // Overlong forms, UTF-16 surrogates and codes beyond U+10FFFF are refused; E0 80 80 gives
        // 0, which is below 0x800.
        if (code < least || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return Outcome::Fault;
        used = length;
        return Outcome::Done;
    }

    // Bytes of a sequence the last piece left open, at most three.
    std::string m_pending;
};

// A key or section name, read as UTF-8: '\\' stands for '/', %XX and %UXXXX
// for any character.
std::u16string UnescapeKey(std::string_view raw) {
    std::u16string key;
    Utf8Decoder decoder;
    // The UTF-8 is decoded in full before escapes are read, so %XX names a code unit, not a byte:
    // %C3%A9 gives U+00C3 and U+00A9, not U+00E9.
    decoder.Decode(raw, key);
    decoder.Finish(key);
    const auto hex = [](char16_t c) { return c < 0x80 ? HexValue(static_cast<char>(c)) : std::nullopt; };
    std::u16string result;
    size_t i = 0;
    while (i < key.size()) {
        const char16_t c = key[i];
        if (c == u'\\') {
            result += u'/';
            ++i;
            continue;
        }
        // A '%' as the last character is kept as it stands.
        if (c != u'%' || i + 1 == key.size()) {
            result += c;
            ++i;
            continue;
        }
        size_t first = i + 1;
        size_t digits = 2;
        if (key[first] == u'U') {
            ++first;
            digits = 4;
        }
        // With too few characters left, or a character that is not hex, the '%' is kept literally
        // and reading goes on after it, so "%4G" stays "%4G".
        std::optional<uint32_t> code =
            first + digits <= key.size() ? std::optional<uint32_t>(0) : std::nullopt;
        for (size_t d = 0; code && d < digits; ++d) {
            const std::optional<int> value = hex(key[first + d]);
            code = value ? std::optional<uint32_t>(*code * 16 + static_cast<uint32_t>(*value)) : std::nullopt;
        }
        if (!code) {
            result += u'%';
            ++i;
            continue;
        }
        // %UXXXX gives one UTF-16 code unit, so a code point above U+FFFF takes two escapes.
        result += static_cast<char16_t>(*code);
        i = first + digits;
    }
    return result;
}

// Removes trailing spaces and tabs without shortening text below limit, so blanks that came from
// an escape or a quoted part stay.
void ChopBlanks(std::u16string& text, size_t limit) {
    while (text.size() > limit && (text.back() == u' ' || text.back() == u'\t')) text.pop_back();
}

// A value as QSettings reads it: blanks around it dropped unless quoted,
// C-style escapes, UTF-8 text, and items separated by commas outside quotes.
// Returns whether the value is a list (then `items` holds it).
bool UnescapeValue(std::string_view s, std::u16string& text, std::vector<std::u16string>& items) {
    static constexpr std::pair<char, char16_t> kEscapes[] = {
        {'a', u'\a'}, {'b', u'\b'}, {'f', u'\f'}, {'n', u'\n'},  {'r', u'\r'},  {'t', u'\t'},
        {'v', u'\v'}, {'"', u'"'},  {'?', u'?'},  {'\'', u'\''}, {'\\', u'\\'},
    };
    const size_t n = s.size();
    Utf8Decoder decoder;
    bool isList = false;
    bool inQuotes = false;
    // quoted records that part of the current item was in quotes, which turns off trimming of its
    // end. chopAtEnd is cleared when the value ends inside an escape, which keeps its trailing
    // blanks as well.
    bool quoted = false;
    bool skipBlanks = true;
    bool chopAtEnd = true;
    size_t i = 0;
    bool done = false;
    // The outer loop starts again after each escape, closing quote and comma, and sets chopLimit
    // anew so only blanks added after that point can be trimmed.
    while (!done) {
        if (skipBlanks) {
            while (i < n && (s[i] == ' ' || s[i] == '\t')) ++i;
            skipBlanks = false;
        }
        size_t chopLimit = text.size();
        bool restart = false;
        while (i < n && !restart && !done) {
            const char c = s[i];
            if (c == '\\') {
                // A lone backslash at the end ends the value and keeps its trailing blanks.
                if (++i >= n) {
                    chopAtEnd = false;
                    done = true;
                    break;
                }
                const char e = s[i++];
                bool named = false;
                for (const auto& [letter, value] : kEscapes) {
                    if (e == letter) {
                        text += value;
                        named = true;
                        break;
                    }
                }
                // A named escape ends the run. The restart moves chopLimit past its character, so
                // a \t at the end of the value survives trimming.
                if (named) {
                    restart = true;
                    break;
                }
                const bool hex = e == 'x';
                const bool octal = e >= '0' && e <= '7';
                // A \x at the very end ends the value with nothing added.
                if (hex && i >= n) {
                    chopAtEnd = false;
                    done = true;
                    break;
                }
                // A \x escape needs at least one hex digit, and an octal escape starts with its
                // first digit. \101 gives 65 and \x41 gives 0x41, both 'A'.
                if ((hex && HexValue(s[i])) || octal) {
                    // Digits run as far as they go; the code is cut to 16 bits.
                    uint32_t code = octal ? static_cast<uint32_t>(e - '0') : 0;
                    for (;;) {
                        if (i >= n) {
                            text += static_cast<char16_t>(code);
                            chopAtEnd = false;
                            done = true;
                            break;
                        }
                        const std::optional<int> digit = hex ? HexValue(s[i])
                                                         : s[i] >= '0' && s[i] <= '7'
                                                             ? std::optional<int>(s[i] - '0')
                                                             : std::nullopt;
                        // The first character that is not a digit is left unread for the next run.
                        if (!digit) {
                            text += static_cast<char16_t>(code);
                            restart = true;
                            break;
                        }
                        code = code * (hex ? 16 : 8) + static_cast<uint32_t>(*digit);
                        ++i;
                    }
                    break;
                }
                if ((e == '\n' || e == '\r') && i < n) {
                    // A backslash before a line end joins the next line.
                    const char after = s[i];
                    if ((after == '\n' || after == '\r') && after != e) ++i;
                }
                // Any other escaped character, and a \x with no hex digit after it, is dropped
                // along with its backslash; the limit moves past it all the same.
                chopLimit = text.size();
            } else if (c == '"') {
                ++i;
                quoted = true;
                inQuotes = !inQuotes;
                // Opening a quote only flips the state. Closing one starts again with the blanks
                // after it skipped, so "a"  b reads as ab.
                if (!inQuotes) {
                    skipBlanks = true;
                    restart = true;
                }
            } else if (c == ',' && !inQuotes) {
                // Ends an item: its trailing blanks go unless part of it was quoted.
                if (!quoted) ChopBlanks(text, chopLimit);
                isList = true;
                items.push_back(std::move(text));
                text.clear();
                quoted = false;
                ++i;
                skipBlanks = true;
                restart = true;
            } else {
                // Plain bytes run up to the next backslash, quote or comma and all pass through
                // the one decoder, so a UTF-8 sequence cut by an escape is completed by the
                // following run.
                size_t j = i + 1;
                while (j < n && s[j] != '\\' && s[j] != '"' && s[j] != ',') ++j;
                decoder.Decode(s.substr(i, j - i), text);
                i = j;
            }
        }
        // Reaching the end of s without a restart ends the value.
        if (!restart) done = true;
        if (done && chopAtEnd && !quoted) ChopBlanks(text, chopLimit);
    }
    // The last item is pushed here, so "a, b" gives items a and b, with the blank after the comma
    // skipped.
    if (isList) items.push_back(std::move(text));
    return isList;
}

// The typed forms QSettings gives a value starting with '@' and ending with
// ')'; their arguments are counted as QSettings splits them.
bool IsTypedForm(std::u16string_view form) {
    // For geometry forms, each space or ')' after the opening parenthesis counts as one, so
    // "@Rect(1 2 3 4)" has three spaces and one ')', four in all.
    if (form.size() < 2 || form.front() != u'@' || form.back() != u')') return false;
    for (const std::u16string_view start : {u"@ByteArray(", u"@String(", u"@Variant(", u"@DateTime("}) {
        if (StartsWith(form, start)) return true;
    }
    if (form == u"@Invalid()") return true;
    const std::pair<std::u16string_view, int> kGeometry[] = {{u"@Rect(", 4}, {u"@Size(", 2}, {u"@Point(", 2}};
    for (const auto& [start, arguments] : kGeometry) {
        if (!StartsWith(form, start)) continue;
        int count = 0;
        for (size_t i = start.size(); i < form.size(); ++i) {
            if (form[i] == u')' || form[i] == u' ') ++count;
        }
        return count == arguments;
    }
    return false;
}

// What a non-list value reads as; nothing for "@Invalid()", which QSettings
// reads as no value. Other typed forms hold no text the program could use.
std::optional<std::u16string> ValueOfForm(const std::u16string& form) {
    if (IsTypedForm(form)) {
        if (form == u"@Invalid()") return std::nullopt;
        // @ByteArray and @String give the text between their parentheses; other typed forms give
        // an empty text.
        for (const std::u16string_view start : {u"@ByteArray(", u"@String("}) {
            if (StartsWith(form, start)) return form.substr(start.size(), form.size() - start.size() - 1);
        }
        return std::u16string();
    }
    // A plain text starting with '@' is stored with the '@' doubled, so "@@x" reads as "@x".
    if (StartsWith(form, u"@@")) return form.substr(1);
    return form;
}

// A text as QSettings spells a string before escaping it: wrapped when it
// holds a NUL, a leading '@' doubled.
std::u16string FormOfText(const std::u16string& text) {
    if (text.find(u'\0') != std::u16string::npos) return u"@String(" + text + u")";
    if (!text.empty() && text.front() == u'@') return u"@" + text;
    return text;
}

// The form QSettings writes back for a form it read.
std::u16string CanonicalForm(const std::u16string& form) {
    // Typed forms other than @String are written back unchanged. The rest go through their text,
    // so "@String(abc)" is written as abc and an untyped "@foo" as "@@foo".
    if (IsTypedForm(form) && !StartsWith(form, u"@String(")) return form;
    const std::optional<std::u16string> text = ValueOfForm(form);
    return FormOfText(text ? *text : std::u16string());
}

// UnescapeKey reads this back: '/' is written as '\', letters, digits, '_', '-' and '.' as they
// are, other Latin-1 as %XX and the rest as %UXXXX, in upper-case hex, so a blank is %20.
std::string EscapeKey(std::u16string_view key) {
    std::string result;
    for (const char16_t c : key) {
        if (c == u'/') {
            result += '\\';
        } else if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
                   c == u'_' || c == u'-' || c == u'.') {
            result += static_cast<char>(c);
        } else if (c <= 0xFF) {
            result += '%';
            result += kHexDigits[c / 16];
            result += kHexDigits[c % 16];
        } else {
            result += "%U";
            for (int shift = 12; shift >= 0; shift -= 4) result += kHexDigits[(c >> shift) & 0xF];
        }
    }
    return result;
}

// Picks one to four bytes by the code's range; callers here pass UTF-16 units outside the
// surrogate range, joined surrogate pairs and U+FFFD.
void AppendUtf8(std::string& out, uint32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// Hex without leading zeros: 0 gives "0" and 0x1F gives "1f".
std::string LowerHex(uint32_t value) {
    std::string digits;
    do {
        digits.insert(digits.begin(), "0123456789abcdef"[value % 16]);
        value /= 16;
    } while (value != 0);
    return digits;
}

// A string as QSettings writes it: control characters escaped (a digit after
// a numeric escape escaped too, so that it cannot join it), other text as
// UTF-8, and the whole in quotes when it holds ';', ',' or '=' or starts or
// ends with a blank.
void AppendEscaped(std::string& out, std::u16string_view text) {
    const size_t start = out.size();
    // Byte-array and variant forms keep to ASCII, so in them every character from 0x7F on is
    // written as \x.
    const bool asUtf8 = !(StartsWith(text, u"@ByteArray(") || StartsWith(text, u"@Variant("));
    bool needsQuotes = false;
    bool escapeNextIfDigit = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c == u';' || c == u',' || c == u'=') needsQuotes = true;
        // After \0 or a \x escape, each following hex digit character is escaped too, because it
        // would otherwise join the number: NUL then '1' is written \0\x31.
        if (escapeNextIfDigit && c < 0x80 && HexValue(static_cast<char>(c))) {
            out += "\\x" + LowerHex(c);
            continue;
        }
        escapeNextIfDigit = false;
        switch (c) {
            case u'\0':
                out += "\\0";
                escapeNextIfDigit = true;
                break;
            case u'\a':
                out += "\\a";
                break;
            case u'\b':
                out += "\\b";
                break;
            case u'\f':
                out += "\\f";
                break;
            case u'\n':
                out += "\\n";
                break;
            case u'\r':
                out += "\\r";
                break;
            case u'\t':
                out += "\\t";
                break;
            case u'\v':
                out += "\\v";
                break;
            case u'"':
            case u'\\':
                out += '\\';
                out += static_cast<char>(c);
                break;
            default:
                // Control characters, and in ASCII-only forms everything from 0x7F on, are written
                // as \x in lower-case hex.
                if (c <= 0x1F || (c >= 0x7F && !asUtf8)) {
                    out += "\\x" + LowerHex(c);
                    escapeNextIfDigit = true;
                } else if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
                           text[i + 1] <= 0xDFFF) {
                    AppendUtf8(
                        out, 0x10000 + ((static_cast<uint32_t>(c) - 0xD800) << 10) + (text[i + 1] - 0xDC00));
                    ++i;
                } else if (c >= 0xD800 && c <= 0xDFFF) {
                    AppendUtf8(out, kReplacement);
                } else {
                    AppendUtf8(out, c);
                }
        }
    }
    // Quotes also go around a text whose written form starts or ends with a blank, while an empty
    // text stays unquoted.
    if (needsQuotes || (out.size() > start && (out[start] == ' ' || out.back() == ' '))) {
        out.insert(out.begin() + static_cast<std::ptrdiff_t>(start), '"');
        out += '"';
    }
}

// The unnamed section is [General]. A name that escapes to "general" in any case gets a leading
// '%' so it is not read back as that section, and "General" is written [%General].
std::string SectionHeader(std::u16string_view name) {
    if (name.empty()) return "[General]";
    std::string escaped = EscapeKey(name);
    std::string lower = escaped;
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    if (lower == "general") return "[%General]";
    return "[" + escaped + "]";
}

std::string_view TrimSpace(std::string_view text) {
    const auto isSpace = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    return text;
}

// A section header names its section up to ']' (to the end of the line when
// ']' is missing), blanks trimmed; "General" is the section before any header.
std::u16string SectionName(std::string_view data, const Line& line) {
    // The name runs to the first ']' within the line, otherwise to the line's end; the '[' itself
    // is skipped.
    const size_t close = data.find(']', line.start);
    const size_t end = close == std::string_view::npos || close >= line.start + line.length
                           ? line.start + line.length
                           : close;
    const std::string_view name = TrimSpace(data.substr(line.start + 1, end - line.start - 1));
    std::string lower(name);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    // Undoes SectionHeader: [General] in any case is the unnamed section, and [%...] keeps what
    // follows the '%' as Latin-1, with no key unescaping.
    if (lower == "general") return u"";
    if (lower == "%general") return FromLatin1(std::string(name.substr(1)));
    return UnescapeKey(name);
}

}  // namespace

SettingsFileText SettingsFileText::Parse(std::string_view data) {
    SettingsFileText result;
    std::map<std::u16string, std::string> sections;
    // A UTF-8 byte order mark at the start is skipped.
    size_t pos = data.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
    // Lines before the first header belong to the unnamed section.
    size_t sectionStart = pos;
    std::u16string current;
    // Sections of the same name are read as one, in the order they come.
    const auto closeSection = [&](size_t end) {
        // Bodies of repeated sections are joined with a line end between them, so a key given in
        // both ends with the later value after the second pass.
        std::string& body = sections[current];
        if (!body.empty()) body += '\n';
        body.append(data.substr(sectionStart, end - sectionStart));
    };
    Line line;
    while (NextLine(data, pos, line)) {
        // The first pass only finds headers; every other line stays in the body of its section.
        if (data[line.start] != '[') continue;
        closeSection(line.start);
        current = SectionName(data, line);
        // pos already points past the header line, so the body starts after it.
        sectionStart = pos;
    }
    closeSection(data.size());

    for (const auto& [name, body] : sections) {
        // Keys of the unnamed section get no prefix, and others get "name/".
        const std::u16string prefix = name.empty() ? name : name + u'/';
        const std::string_view lines = body;
        size_t at = 0;
        while (NextLine(lines, at, line)) {
            // Lines with no '=' outside quotes are skipped.
            if (!line.equals) continue;
            // The value is everything after the '=' up to the end of the logical line; the key
            // before it is trimmed and unescaped.
            const std::string_view value =
                lines.substr(*line.equals + 1, line.start + line.length - *line.equals - 1);
            Entry entry;
            entry.isList = UnescapeValue(value, entry.text, entry.items);
            result.m_values[prefix +
                            UnescapeKey(TrimSpace(lines.substr(line.start, *line.equals - line.start)))] =
                std::move(entry);
        }
    }
    return result;
}

std::optional<std::string> SettingsFileText::Value(const std::string& key) const {
    // QSettings cannot address an empty key: it reads as the section itself.
    if (key.empty()) return std::nullopt;
    // Keys are widened from Latin-1, so only Latin-1 keys can be addressed.
    const auto it = m_values.find(std::u16string(kSection) + u'/' + FromLatin1(key));
    if (it == m_values.end()) return std::nullopt;
    const Entry& entry = it->second;
    // "@Invalid()" reads as absent, and characters beyond Latin-1 come back as '?'.
    if (!entry.isList) {
        const std::optional<std::u16string> text = ValueOfForm(entry.text);
        if (!text) return std::nullopt;
        return ToLatin1(*text);
    }
    // A list is given back with its items joined by commas, each read as a value.
    std::u16string joined;
    for (size_t i = 0; i < entry.items.size(); ++i) {
        if (i != 0) joined += u',';
        // An @Invalid() item reads as empty within the list.
        joined += ValueOfForm(entry.items[i]).value_or(std::u16string());
    }
    return ToLatin1(joined);
}

std::vector<std::string> SettingsFileText::Keys() const {
    const std::u16string prefix = std::u16string(kSection) + u'/';
    std::vector<std::string> keys;
    // The map is ordered, so the keys under the prefix lie together from lower_bound on, sorted by
    // their UTF-16 code units.
    for (auto it = m_values.lower_bound(prefix); it != m_values.end() && StartsWith(it->first, prefix);
         ++it) {
        const std::u16string_view key = std::u16string_view(it->first).substr(prefix.size());
        // Keys in subsections of Settings, those with another '/', are left out.
        if (key.find(u'/') == std::u16string_view::npos) keys.push_back(ToLatin1(key));
    }
    return keys;
}

void SettingsFileText::Set(const std::string& key, const std::string& value) {
    // Replaces any earlier entry, list or not, with one text in the form that reads back as that
    // same text: a leading '@' doubled, or a text with a NUL wrapped in @String().
    m_values[std::u16string(kSection) + u'/' + FromLatin1(key)] =
        Entry{FormOfText(FromLatin1(value)), {}, false};
}

std::string SettingsFileText::Text() const {
    // As QSettings writes: a key's section is its part before the first '/';
    // sections in the order of their names, keys in the order of theirs.
    std::map<std::u16string, std::map<std::u16string, const Entry*>> sections;
    for (const auto& [fullKey, entry] : m_values) {
        const size_t slash = fullKey.find(u'/');
        // Keys without '/' go to the unnamed section, written as [General]; an empty name sorts
        // first, so that section leads the file.
        if (slash == std::u16string::npos) {
            sections[u""][fullKey] = &entry;
        } else {
            sections[fullKey.substr(0, slash)][fullKey.substr(slash + 1)] = &entry;
        }
    }
    std::string out;
    for (const auto& [name, keys] : sections) {
        // A blank line separates sections.
        if (!out.empty()) out += '\n';
        out += SectionHeader(name) + '\n';
        // The pointers into m_values stay valid here because nothing changes the map during this
        // call.
        for (const auto& [key, entry] : keys) {
            out += EscapeKey(key) + '=';
            if (!entry->isList) {
                // A text is written in canonical form, so "@String(abc)" read from the file is
                // written back as abc.
                AppendEscaped(out, CanonicalForm(entry->text));
            } else {
                for (size_t i = 0; i < entry->items.size(); ++i) {
                    // Items are joined with ", ". Only a comma makes a list, so every list has at
                    // least two items and reads back as a list.
                    if (i != 0) out += ", ";
                    AppendEscaped(out, CanonicalForm(entry->items[i]));
                }
            }
            out += '\n';
        }
    }
    return out;
}
