#pragma once

// The Qt-free libraries stack up: core, then the link and the presets store on
// top of it. Each is compiled with VK_LAYER set to its own level, and the
// headers of a higher level refuse to be included from a lower one, so an
// include that runs up the stack fails to build. Code above them (windows,
// adapters, the program, tests) sets no level and may include any of them.
#define VK_LAYER_CORE 1
#define VK_LAYER_LINK 2
#define VK_LAYER_PRESETS 3

#ifndef VK_LAYER
#define VK_LAYER 100
#endif
