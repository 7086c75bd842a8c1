#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <optional>

// How the help menu reaches outside programs. Tests put recorders in place
// so that no browser opens.
struct OutsideLaunchers {
    // Opens a web address in the user's browser; the result is not examined.
    std::function<void(const QUrl&)> OpenUrl;
    // Starts a program directly (no shell) and does not wait for it. Gives
    // the platform's error number when it cannot be started.
    std::function<std::optional<int>(const QString& program, const QStringList& arguments)> StartProgram;
};

[[nodiscard]] OutsideLaunchers SystemLaunchers();

// The system's way of starting a program: no shell, the program's own
// directory untouched, nothing waited for. A missing program gives 2 (the
// platform's "file not found"); one that is not executable gives its own
// number (13 on POSIX systems).
[[nodiscard]] std::optional<int> StartDetachedProgram(const QString& program, const QStringList& arguments);
