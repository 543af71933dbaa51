#pragma once

#include <functional>
#include <string>

namespace quilby {

class ChannelAnimation;

// An animation's package copied out where the user chose: into the chosen path's folder under the
// package's own file name (its "icon_" or "banner_" prefix is what import goes by; the typed name is not
// used). A file of that name there is replaced only after a yes.
class PackageExport {
public:
    static constexpr const char* kReplacePopup = "popup.replaceexport";

    // done runs once the package is there; a failure is logged and shown instead.
    static void Export(const ChannelAnimation& animation, const std::string& chosenPath,
                       const std::function<void()>& done);
};

}  // namespace quilby
