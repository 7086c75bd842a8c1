// Sets the manufacturing-mode password of the current user's settings.
// Reads the new password from standard input (one line, without echo on a
// terminal) and stores only its salted hash.

#if __has_include(<termios.h>)
#include <termios.h>
#include <unistd.h>
#define VK_HAVE_TERMIOS 1
#endif

#include <QCoreApplication>
#include <iostream>
#include <string>

#include "core/settings.h"
#include "platform/qt/qt_settings_store.h"
#include "ui/main/mfg_password.h"

namespace {

bool StdinIsTerminal() {
#ifdef VK_HAVE_TERMIOS
    return isatty(STDIN_FILENO) != 0;
#else
    return false;
#endif
}

// One line from standard input, not echoed when it comes from a terminal.
std::string ReadSecretLine() {
#ifdef VK_HAVE_TERMIOS
    termios saved{};
    const bool terminal = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &saved) == 0;
    if (terminal) {
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
#endif
    std::string line;
    std::getline(std::cin, line);
#ifdef VK_HAVE_TERMIOS
    if (terminal) {
        tcsetattr(STDIN_FILENO, TCSANOW, &saved);
        std::cerr << '\n';
    }
#endif
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const bool terminal = StdinIsTerminal();
    if (terminal) std::cerr << "New manufacturing-mode password: " << std::flush;
    const std::string password = ReadSecretLine();
    if (password.empty()) {
        std::cerr << "No password given; nothing was changed.\n";
        return 1;
    }
    if (terminal) {
        std::cerr << "Repeat it: " << std::flush;
        if (ReadSecretLine() != password) {
            std::cerr << "The two entries differ; nothing was changed.\n";
            return 1;
        }
    }
    if (const auto fault = QtSettingsStore::FindPlaceFault()) {
        std::cerr << fault->Sentence() << " Nothing was changed.\n";
        return 1;
    }
    QtSettingsStore store;
    store.Write(keys::kMfgPasswordHash, HashMfgPassword(QString::fromUtf8(password.c_str())).toStdString());
    if (store.Flush().has_value()) {
        std::cerr << "The password was not changed.\n";
        return 1;
    }
    std::cerr << "The manufacturing-mode password was changed.\n";
    return 0;
}
