// Sets the manufacturing-mode password of the current user's settings and
// stores only its salted hash.

#include <QCoreApplication>
#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

#include "core/app_info.h"
#include "core/settings.h"
#include "mfg_password/password_tool.h"
#include "platform/qt/qt_settings_store.h"
#include "ui/main/mfg_password.h"

int main(int argc, char** argv) {
    // The words are read before Qt sees them: none of them is one of Qt's options here.
    const std::vector<std::string> words(argv + std::min(argc, 1), argv + argc);
    int qtArgc = std::min(argc, 1);
    QCoreApplication app(qtArgc, argv);
    PasswordToolIo io{StandardInputIsTerminal, ReadStandardInputLine, std::cout, std::cerr};
    return RunPasswordTool(
        words, VersionText(), io, [](const std::string& password) -> std::optional<std::string> {
            // Checked before the store opens its file: a named pipe there would block for good.
            if (const auto fault = QtSettingsStore::FindPlaceFault())
                return "the " + fault->What + " " + fault->Path + " is not a regular file";
            QtSettingsStore store;
            store.Write(keys::kMfgPasswordHash,
                        HashMfgPassword(QString::fromUtf8(password.c_str())).toStdString());
            if (store.Flush()) return "the settings could not be written to " + store.FileName();
            return std::nullopt;
        });
}
