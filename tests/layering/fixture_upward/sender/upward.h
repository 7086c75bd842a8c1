#pragma once

// The sender reaching up into the window program: the check refuses it.
#include "app/program.h"
