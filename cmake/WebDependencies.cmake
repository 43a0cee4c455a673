# The web build's libraries: the C libraries compiled for WebAssembly by scripts/web-libs
# into GEMLORE_WEB_LIBS, and the header-only ones taken from the machine's packages. Each gets
# the imported target name the desktop build uses, so the layers link the same way.
# libcurl, OpenSSL and libtiff have no web build: the browser's fetch and an own MD5 stand in
# (HttpClient.web.cpp, MD5.web.cpp), and TIFF pictures are refused (TiffPicture.web.cpp).
set(GEMLORE_WEB_LIBS "${CMAKE_SOURCE_DIR}/build/web-libs" CACHE PATH
    "Folder of the libraries built for WebAssembly (scripts/web-libs)")
if(NOT EXISTS "${GEMLORE_WEB_LIBS}/lib/libSDL2.a")
  message(FATAL_ERROR "No web libraries in ${GEMLORE_WEB_LIBS}: run scripts/web-libs first")
endif()

# Header-only libraries: a folder holding only their headers, so that the machine's other
# headers stay out of the WebAssembly compiler's search path.
set(_headers "${CMAKE_BINARY_DIR}/web-headers")
file(MAKE_DIRECTORY "${_headers}")
foreach(dir rapidjson CLI)
  if(NOT EXISTS "${_headers}/${dir}")
    file(CREATE_LINK "/usr/include/${dir}" "${_headers}/${dir}" SYMBOLIC)
  endif()
endforeach()

function(_gemlore_web_target name)
  cmake_parse_arguments(arg "" "" "LIBS;INCLUDES;OPTIONS" ${ARGN})
  add_library(PkgConfig::${name} INTERFACE IMPORTED GLOBAL)
  set(libs)
  foreach(lib ${arg_LIBS})
    list(APPEND libs "${GEMLORE_WEB_LIBS}/lib/lib${lib}.a")
  endforeach()
  set_target_properties(PkgConfig::${name} PROPERTIES
    INTERFACE_LINK_LIBRARIES "${libs}"
    INTERFACE_INCLUDE_DIRECTORIES "${arg_INCLUDES}"
    INTERFACE_LINK_OPTIONS "${arg_OPTIONS}")
endfunction()

set(_inc "${GEMLORE_WEB_LIBS}/include")
_gemlore_web_target(SDL2 LIBS SDL2 INCLUDES "${_inc};${_inc}/SDL2")
_gemlore_web_target(SDL2_TTF LIBS SDL2_ttf freetype INCLUDES "${_inc}/SDL2")
_gemlore_web_target(SDL2_MIXER LIBS SDL2_mixer INCLUDES "${_inc}/SDL2")
add_library(GemloreMixer INTERFACE)  # linked here; the desktop opens it at run time
target_link_libraries(GemloreMixer INTERFACE PkgConfig::SDL2_MIXER)
# WebGL 1 with the whole of OpenGL ES 2 (client-side arrays included).
_gemlore_web_target(GLESV2 OPTIONS "-sFULL_ES2=1;-sMAX_WEBGL_VERSION=1")
_gemlore_web_target(SQLITE3 LIBS sqlite3 INCLUDES "${_inc}")
_gemlore_web_target(LIBZIP LIBS zip z INCLUDES "${_inc}")
_gemlore_web_target(PUGIXML LIBS pugixml INCLUDES "${_inc}")
_gemlore_web_target(ZLIB LIBS z INCLUDES "${_inc}")
_gemlore_web_target(PNG LIBS png16 z INCLUDES "${_inc}")
add_library(GemloreTiffHeaders INTERFACE)  # no libtiff: TiffPicture.web.cpp refuses TIFF
_gemlore_web_target(RAPIDJSON INCLUDES "${_headers}")
_gemlore_web_target(CLI11 INCLUDES "${_headers}")
_gemlore_web_target(CURL)
add_library(GemloreCurlHeaders INTERFACE)  # the page's client uses fetch, not libcurl
target_link_libraries(GemloreCurlHeaders INTERFACE PkgConfig::CURL)
_gemlore_web_target(CRYPTO)
if(NOT TARGET Threads::Threads)
  add_library(Threads::Threads INTERFACE IMPORTED GLOBAL)
endif()
