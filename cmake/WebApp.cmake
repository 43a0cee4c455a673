# The web page: gemlore.js + gemlore.wasm, the assets in two packages, and the page itself
# (web/: index.html, the service worker, the manifest, icons), all in GEMLORE_WEB_OUT, the
# folder to publish. The first package (gemlore.data, loaded by gemlore.js before the game
# starts) holds what the title screen needs; the second (gemlore-late.data with its loader
# gemlore-late.js, fetched by the page after the first frame) the other pictures and the
# sounds. web/split-assets.py makes the split from web/first-package.txt.
set(GEMLORE_WEB_OUT "${CMAKE_SOURCE_DIR}/build/web" CACHE PATH "The web page's folder")
set(_split "${CMAKE_BINARY_DIR}/web-assets")
file(GLOB_RECURSE _assets CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/assets/*")
add_custom_command(
  OUTPUT "${_split}/split.stamp" "${GEMLORE_WEB_OUT}/gemlore-late.data"
         "${GEMLORE_WEB_OUT}/gemlore-late.js"
  COMMAND python3 "${CMAKE_SOURCE_DIR}/web/split-assets.py" "${CMAKE_SOURCE_DIR}/assets"
          "${CMAKE_SOURCE_DIR}/web/first-package.txt" "${_split}/first" "${_split}/late"
  COMMAND ${CMAKE_COMMAND} -E make_directory "${GEMLORE_WEB_OUT}"
  # Run in the page's folder: the loader names its package as it was given (no build path).
  COMMAND ${CMAKE_COMMAND} -E chdir "${GEMLORE_WEB_OUT}" python3
          "${EMSCRIPTEN_ROOT_PATH}/tools/file_packager.py" gemlore-late.data
          --preload "${_split}/late@/assets" --js-output=gemlore-late.js --no-node
  COMMAND ${CMAKE_COMMAND} -E touch "${_split}/split.stamp"
  DEPENDS ${_assets} "${CMAKE_SOURCE_DIR}/web/split-assets.py"
          "${CMAKE_SOURCE_DIR}/web/first-package.txt"
  COMMENT "The web page's asset packages: what the title needs first, the rest after it"
  VERBATIM)
add_custom_target(gemlore_web_assets DEPENDS "${_split}/split.stamp")
add_dependencies(gemlore gemlore_web_assets)

set_target_properties(gemlore PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${GEMLORE_WEB_OUT}" SUFFIX ".js")
target_link_options(gemlore PRIVATE
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864 -sENVIRONMENT=web
  -sFORCE_FILESYSTEM=1 -lidbfs.js
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free
  -sEXPORTED_RUNTIME_METHODS=ccall,UTF8ToString
  --js-library "${CMAKE_SOURCE_DIR}/web/library.js"
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=gemlore_runtime_helpers
  --preload-file "${_split}/first@/assets")
file(GLOB _page CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/web/*")
# A changed asset or page file makes a new page (and a new service worker version).
set_property(TARGET gemlore APPEND PROPERTY LINK_DEPENDS "${_split}/split.stamp" ${_page})
add_custom_command(TARGET gemlore POST_BUILD
  COMMAND python3 "${CMAKE_SOURCE_DIR}/web/finish-page.py" "${CMAKE_SOURCE_DIR}/web" "${GEMLORE_WEB_OUT}"
  COMMENT "The web page: copying its files and versioning the service worker")
