// The product's version and build number, shown by the about window and sent in the user agent.
#pragma once

// The version text of the user agent and of the about window's version line.
inline constexpr char kUserAgentVersion[] = "4.9.3";
// The build number the about window shows in place of the version on request.
inline constexpr char kBuildNumber[] = "506";
