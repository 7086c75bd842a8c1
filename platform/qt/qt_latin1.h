#pragma once

#include <QString>
#include <string>
#include <string_view>

// The program's stored and sent texts are Latin-1 bytes, one a character;
// these convert them at the Qt boundary, byte for byte.
inline QString FromLatin1(std::string_view text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::string ToLatin1(const QString& text) {
    return text.toLatin1().toStdString();
}

// The texts the program composes itself (messages, times, the log's lines)
// are UTF-8.
inline QString FromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
