#pragma once

#include <QString>
#include <optional>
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
// The service's own runtime files (its line lock), in a folder of its runtime
// directory that only its user may enter.
[[nodiscard]] QString SystemPrivateRuntimeFolder(const std::string& link);
// Why the system service's store cannot be used directly: its state directory
// is not there (the instance was never enabled), or this user may not read it.
[[nodiscard]] std::optional<std::string> SystemStoreFault(const std::string& link);
// A store written by root keeps the owner of its folder, so that the service can still read it.
void KeepFolderOwner(const QString& file);

// The links whose system service has a socket now, in name order.
[[nodiscard]] std::vector<std::string> SystemLinksWithSocket();
