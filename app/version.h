// The product's version and build number, shown by the about window and sent in the user agent.
#pragma once

#include "appcore.h"  // kUserAgentVersion, the version text of the user agent and the about window

// The build number the about window shows in place of the version on request.
inline constexpr char kBuildNumber[] = "506";
