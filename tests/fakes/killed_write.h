#pragma once

// A write cut off as a power cut or a killed program cuts it: the write runs
// in a child process, which is killed (SIGKILL) after the given delay.
// Unix only.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>

// Whether the kill came before the child had ended; nothing when no child
// process could be made.
template <typename Write>
std::optional<bool> KillWriteAfter(useconds_t delayUs, Write write) {
    const pid_t child = fork();
    if (child < 0) return std::nullopt;
    if (child == 0) {
        write();
        _exit(0);
    }
    usleep(delayUs);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    return WIFSIGNALED(status);
}
