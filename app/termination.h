#pragma once

#include <functional>

// Runs the action on the program's thread when the process is asked to
// terminate (SIGTERM, SIGINT, SIGHUP). Does nothing where there are no such signals.
void CloseOnTermination(std::function<void()> action);
