/*
 * Builds the engine's description of the game by value from fixed literals and macros the build
 * must define.
 */
#include "app/Product.h"

namespace app {

engine::AppDescriptor gemloreDescriptor() {
    engine::AppDescriptor d;
    d.name = "Gemlore";
    d.version = GEMLORE_VERSION;
    d.folderName = "gemlore";
    d.installedAssetFolder = GEMLORE_RELATIVE_DATADIR;
    d.installPrefixAssetFolder = GEMLORE_INSTALL_DATADIR;
    // Adjacent literals join at compile time, so the macro must expand to a quoted string.
    d.sourceAssetFolder = GEMLORE_SOURCE_DIR "/assets";
    d.windowWidth = 384;  // a 480 × 800 frame at zoom 0.8
    d.windowHeight = 640;
    d.desktopId = GEMLORE_APP_ID;  // dist/io.github.gemlore.Gemlore.desktop
    return d;
}

}  // namespace app
