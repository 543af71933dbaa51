/*
 * Settles whether a run shows the sample apps or the installed ones. Choose only returns its pick;
 * UsesDesktopApps reads the kind that Set stored, which is Sample until then.
 */
#include "launcher/AppSource.h"

#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "engine/platform/desktop/DesktopApplications.h"

namespace quilby {

std::optional<AppSource::Kind> AppSource::FromName(std::string_view name) {
    if (name == "sample") return Kind::Sample;
    if (name == "system") return Kind::System;
    return std::nullopt;
}

AppSource::Kind AppSource::Choose(std::optional<Kind> asked, bool headless, bool development) {
    // An explicit choice wins even over headless or development, and the desktop list is refreshed
    // only when nothing else decides.
    if (asked) return *asked;
    if (headless || development) return Kind::Sample;
    engine::DesktopApplications& applications = engine::DesktopApplications::Shared();
    applications.Refresh();
    if (!applications.Shown().empty()) return Kind::System;
    engine::Log::Info("No desktop entries of applications were found: showing the sample apps");
    return Kind::Sample;
}

bool AppSource::UsesDesktopApps() {
    return kind_ == Kind::System && !engine::Platform::IsPhone() && !engine::Platform::IsDevelopment();
}

}  // namespace quilby
