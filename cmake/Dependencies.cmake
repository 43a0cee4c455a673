# Every library comes from Debian's packages (scripts/install-deps) and is found
# through pkg-config, one imported target each. The web build has its own (WebDependencies).
if(EMSCRIPTEN)
  include(${CMAKE_CURRENT_LIST_DIR}/WebDependencies.cmake)
  return()
endif()
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(SDL2_TTF REQUIRED IMPORTED_TARGET SDL2_ttf)
pkg_check_modules(SDL2_MIXER REQUIRED IMPORTED_TARGET SDL2_mixer)
pkg_check_modules(GLESV2 REQUIRED IMPORTED_TARGET glesv2)
pkg_check_modules(SQLITE3 REQUIRED IMPORTED_TARGET sqlite3)
pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl)
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
pkg_check_modules(PUGIXML REQUIRED IMPORTED_TARGET pugixml)
pkg_check_modules(CRYPTO REQUIRED IMPORTED_TARGET libcrypto)
pkg_check_modules(ZLIB REQUIRED IMPORTED_TARGET zlib)
pkg_check_modules(PNG REQUIRED IMPORTED_TARGET libpng16)
pkg_check_modules(TIFF REQUIRED libtiff-4)
pkg_check_modules(RAPIDJSON REQUIRED IMPORTED_TARGET RapidJSON)
pkg_check_modules(CLI11 REQUIRED IMPORTED_TARGET CLI11)

# libcurl is opened at run time by the first request (engine/platform/HttpClient.cpp), not
# linked: only its headers, and the dynamic loader.
add_library(GemloreCurlHeaders INTERFACE)
target_include_directories(GemloreCurlHeaders INTERFACE ${CURL_INCLUDE_DIRS})
target_link_libraries(GemloreCurlHeaders INTERFACE ${CMAKE_DL_LIBS})
# libtiff likewise, by the first TIFF picture (engine/platform/TiffPicture.cpp).
add_library(GemloreTiffHeaders INTERFACE)
target_include_directories(GemloreTiffHeaders INTERFACE ${TIFF_INCLUDE_DIRS})
target_link_libraries(GemloreTiffHeaders INTERFACE ${CMAKE_DL_LIBS})

# SDL2_mixer likewise, by the audio engine once the first frame is drawn
# (engine/platform/SdlMixerAudio.cpp): it brings fluidsynth and its tree (glib, JACK, ...).
add_library(GemloreMixer INTERFACE)
target_include_directories(GemloreMixer INTERFACE ${SDL2_MIXER_INCLUDE_DIRS})
target_link_libraries(GemloreMixer INTERFACE ${CMAKE_DL_LIBS})
