// Compiled by the layering tests: fine from the presets store, refused from
// the link.
#include "presets/presets_store.h"
