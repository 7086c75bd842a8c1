#pragma once

#include <QString>
#include <string>
#include <vector>

// The system service of one link (velmkronvex@ARG.service): its store in the
// state directory, its socket in the runtime directory, both made by systemd.
inline constexpr const char* kSystemStateRoot = "/var/lib/velmkronvex";
inline constexpr const char* kSystemRuntimeRoot = "/run/velmkronvex";
// The system user that runs it, and the group whose members may talk to it.
inline constexpr const char* kSystemUser = "velmkronvex";
inline constexpr const char* kSystemGroup = "velmkronvex";

// `link` is the instance: the link argument as the program reads it ("UDP5000").
[[nodiscard]] QString SystemStoreFile(const std::string& link);
[[nodiscard]] QString SystemSocketPath(const std::string& link);
// The links whose system service has a socket now, in name order.
[[nodiscard]] std::vector<std::string> SystemLinksWithSocket();
