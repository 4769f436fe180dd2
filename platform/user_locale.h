#pragma once
// The running user's regional settings, read from the operating system.
#include "common/regional_settings.h"

namespace carrelo {

// The settings of the user's locale, with the system's narrow code page.
RegionalSettings userRegionalSettings();

}  // namespace carrelo
