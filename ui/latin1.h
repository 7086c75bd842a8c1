#pragma once

// The windows' entry to the Latin-1 conversions at the Qt boundary.
#include "platform/qt/qt_latin1.h"
