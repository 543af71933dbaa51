/*
 * Prints the desktop's applications to a stream, setting the system's locale on the shared
 * application list before refreshing and reading it.
 */
#include "app/ListAppsCommand.h"

#include <SDL.h>

#include <ostream>

#include "engine/platform/desktop/DesktopApplications.h"

namespace quilby {

std::string ListAppsCommand::SystemLocale() {
    SDL_Locale* locales = SDL_GetPreferredLocales();
    if (!locales) return {};
    // A language "es" with country "ES" gives "es_ES", without a country "es"; without a language
    // the result is empty.
    std::string locale = locales[0].language ? locales[0].language : "";
    if (!locale.empty() && locales[0].country) locale += std::string("_") + locales[0].country;
    // The texts were copied into locale above, as SDL's strings go with this block.
    SDL_free(locales);
    return locale;
}

int ListAppsCommand::Run(std::ostream& out) {
    engine::DesktopApplications& applications = engine::DesktopApplications::Shared();
    applications.SetLocale(SystemLocale());
    applications.Refresh();
    for (const engine::DesktopApplication* application : applications.Shown()) {
        out << application->id << '\t' << applications.Name(*application) << '\t'
            << (applications.IconFile(application->id).empty() ? "no icon" : "icon") << '\n';
    }
    return 0;
}

}  // namespace quilby
