#pragma once

namespace quilby {

// The two lists of preferences the settings show.
enum class PreferenceMenu { GENERAL_PREFERENCES, WIIMOTE_PREFERENCES };

}  // namespace quilby
