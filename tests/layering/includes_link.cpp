// Compiled by the layering tests at different levels: fine from the link
// itself and above it, refused from core.
#include "link/packet.h"
