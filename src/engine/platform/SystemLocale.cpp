#include "engine/platform/SystemLocale.h"

#include <SDL.h>

namespace engine {

std::vector<std::string> systemPreferredLocales() {
    std::vector<std::string> locales;
    SDL_Locale* list = SDL_GetPreferredLocales();
    if (!list)
        return locales;
    for (const SDL_Locale* l = list; l->language; ++l)
        locales.push_back(std::string(l->language) +
                          (l->country ? "_" + std::string(l->country) : ""));
    SDL_free(list);
    return locales;
}

}  // namespace engine
