// The running version: shown beside the logo, compared with the release notes the user last saw,
// and sent with the support link.
#pragma once

inline constexpr const char* kProductVersion = "0.9.9.4";
