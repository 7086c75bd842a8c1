#pragma once

#include "core/layers.h"
static_assert(VK_LAYER >= VK_LAYER_LINK, "link/ sits above the code that includes it");

#include <array>
#include <cstdint>

#include "core/group_table.h"
#include "platform/clocks.h"

inline constexpr int kPacketSize = 50;
inline constexpr uint8_t kPacketCode = 41;
using Packet = std::array<uint8_t, kPacketSize>;

// The buffer as link set-up leaves it: all 0, byte 0 the packet code.
[[nodiscard]] Packet EmptyPacket();

// Byte 6: the UTC year minus 1984. Years the byte cannot hold are clamped to
// 0 (before 1984) or 255 (after 2239).
[[nodiscard]] uint8_t YearByte(int year);

// Rewrites bytes 1-6, 8-34 and 49 of the buffer for one clock of the group.
void FillTimeSet(Packet& buffer, const GroupRecord& group, int16_t clock, const DateTime& utc);

[[nodiscard]] Packet BuildTimeSet(const GroupRecord& group, int16_t clock, const DateTime& utc);
