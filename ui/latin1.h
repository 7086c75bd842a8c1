#pragma once

#include <QString>
#include <string>

// The program's texts are Latin-1 bytes; these convert them at the Qt boundary.
inline QString FromLatin1(const std::string& text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::string ToLatin1(const QString& text) {
    return text.toLatin1().toStdString();
}
