#pragma once

// The maker's name, contact lines and web addresses, as the splash, the about
// box and the help menu show or open them. Latin-1 texts.
namespace maker {

inline constexpr const char* kName = "Velmora";
inline constexpr const char* kCompany = "Velmora Time Systems Ltd.";
inline constexpr const char* kStreet = "1200 Harbor Point Drive";
inline constexpr const char* kCity = "Lakeview, MN 55401";
inline constexpr const char* kPhone = "Phone: (555) 555-0142";
inline constexpr const char* kFax = "Fax: (555) 555-0143";
inline constexpr const char* kEmail = "support@velmora.example";
inline constexpr const char* kRights = "\xA9 2024 Velmora. All rights reserved.";

inline constexpr const char* kWebAddress = "https://www.velmora.example/";
inline constexpr const char* kWorldClockAddress = "https://www.timeanddate.com/worldclock/";

}  // namespace maker
