#include "password_tool.h"

#include <cstdio>
#include <iostream>

#ifdef _WIN32
#include <windows.h>
#else
#include <termios.h>
#include <unistd.h>
#endif

namespace {

constexpr const char* kToolName = "velmkronvex-mfg-password";
constexpr const char* kFromStdinOption = "--password-from-stdin";

constexpr const char* kUsage =
    "Usage: velmkronvex-mfg-password [--password-from-stdin]\n"
    "Sets the manufacturing-mode password of the current user's VelmKronvex-M settings.\n"
    "Only a salted hash of the password is stored.\n"
    "\n"
    "Without options the new password is typed twice at a terminal, without echo.\n"
    "\n"
    "Options:\n"
    "  --password-from-stdin   read the new password from the first line of standard\n"
    "                          input, for scripts; it is not asked twice\n"
    "  --help                  print this help and exit\n"
    "  --version               print the version and exit\n";

constexpr const char* kNothingChanged = "; nothing was changed.\n";

void Fail(PasswordToolIo& io, const std::string& what) {
    io.Err << kToolName << ": " << what << kNothingChanged;
}

}  // namespace

int RunPasswordTool(std::span<const std::string> words, const std::string& versionText, PasswordToolIo& io,
                    const StorePassword& store) {
    bool fromStdin = false;
    for (const std::string& word : words) {
        if (word == "--help") {
            io.Out << kUsage;
            return kPasswordToolChanged;
        }
        if (word == "--version") {
            io.Out << versionText;
            return kPasswordToolChanged;
        }
        if (word == kFromStdinOption) {
            fromStdin = true;
            continue;
        }
        io.Err << kToolName << ": '" << word << "' is not an option" << kNothingChanged << "Try '"
               << kToolName << " --help'.\n";
        return kPasswordToolUsage;
    }

    const bool terminal = io.InputIsTerminal();
    if (!fromStdin && !terminal) {
        // A password piped in by mistake (or a stray word) must not silently become the password.
        Fail(io, std::string("standard input is not a terminal (use ") + kFromStdinOption +
                     " to read the password from it)");
        return kPasswordToolUnchanged;
    }
    const bool ask = !fromStdin;
    if (ask) io.Err << "New manufacturing-mode password: " << std::flush;
    const std::optional<std::string> password = io.ReadLine(terminal);
    if (!password) {
        Fail(io, "no password was read");
        return kPasswordToolUnchanged;
    }
    if (password->empty()) {
        Fail(io, "the password is empty");
        return kPasswordToolUnchanged;
    }
    if (ask) {
        io.Err << "Repeat it: " << std::flush;
        const std::optional<std::string> repeated = io.ReadLine(terminal);
        if (!repeated) {
            Fail(io, "no password was read");
            return kPasswordToolUnchanged;
        }
        if (*repeated != *password) {
            Fail(io, "the two entries differ");
            return kPasswordToolUnchanged;
        }
    }
    if (const std::optional<std::string> failure = store(*password)) {
        Fail(io, *failure);
        return kPasswordToolUnchanged;
    }
    io.Err << "The manufacturing-mode password was changed.\n";
    return kPasswordToolChanged;
}

#ifdef _WIN32
namespace {

// The console's input mode while echo is off, given back on Ctrl-C or
// Ctrl-Break before the console ends the tool; none while echo is on.
HANDLE g_hiddenConsole = nullptr;
DWORD g_savedConsoleMode = 0;

BOOL WINAPI RestoreEchoAndEnd(DWORD) {
    if (g_hiddenConsole) SetConsoleMode(g_hiddenConsole, g_savedConsoleMode);
    // The default handling then ends the tool: nothing has been stored yet.
    return FALSE;
}

// A line typed at the console, read as UTF-16 and handed on as UTF-8, so a
// password means the same as when it is typed into the program's window
// (the console's code page would change every non-ASCII character).
std::optional<std::string> ReadConsoleLine(HANDLE console) {
    std::wstring line;
    wchar_t buffer[256];
    DWORD read = 0;
    bool ended = false;
    while (!ended && ReadConsoleW(console, buffer, 256, &read, nullptr) && read > 0) {
        line.append(buffer, read);
        ended = line.back() == L'\n';
    }
    if (!ended && line.empty()) return std::nullopt;
    while (!line.empty() && (line.back() == L'\n' || line.back() == L'\r')) line.pop_back();
    if (line.empty()) return std::string();
    const int size = WideCharToMultiByte(CP_UTF8, 0, line.data(), static_cast<int>(line.size()), nullptr, 0,
                                         nullptr, nullptr);
    std::string text(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, line.data(), static_cast<int>(line.size()), text.data(), size, nullptr,
                        nullptr);
    return text;
}

}  // namespace
#endif

bool StandardInputIsTerminal() {
#ifdef _WIN32
    // A console: _isatty would also say yes for the NUL device or a serial port.
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
#else
    return isatty(STDIN_FILENO) != 0;
#endif
}

std::optional<std::string> ReadStandardInputLine(bool quiet) {
    // Typing is hidden only while the line is read, and shown again whatever happens.
#ifdef _WIN32
    const HANDLE console = GetStdHandle(STD_INPUT_HANDLE);
    DWORD savedMode = 0;
    const bool isConsole = GetConsoleMode(console, &savedMode) != 0;
    const bool hide = quiet && isConsole;
    if (hide) {
        g_hiddenConsole = console;
        g_savedConsoleMode = savedMode;
        SetConsoleCtrlHandler(RestoreEchoAndEnd, TRUE);
        SetConsoleMode(console, savedMode & ~static_cast<DWORD>(ENABLE_ECHO_INPUT));
    }
    std::optional<std::string> line;
    if (isConsole) {
        line = ReadConsoleLine(console);
    } else {
        std::string bytes;
        if (std::getline(std::cin, bytes) || !bytes.empty()) line = std::move(bytes);
    }
    if (hide) {
        SetConsoleMode(console, savedMode);
        SetConsoleCtrlHandler(RestoreEchoAndEnd, FALSE);
        g_hiddenConsole = nullptr;
        // The typed line end was not echoed.
        std::cerr << '\n';
    }
    if (line && !line->empty() && line->back() == '\r') line->pop_back();
    return line;
#else
    termios saved{};
    const bool hide = quiet && tcgetattr(STDIN_FILENO, &saved) == 0;
    if (hide) {
        termios silent = saved;
        silent.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &silent);
    }
    std::string line;
    const bool read = static_cast<bool>(std::getline(std::cin, line));
    if (hide) tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    // The typed line end was not echoed.
    if (hide) std::cerr << '\n';
    if (!read && line.empty()) return std::nullopt;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
#endif
}
