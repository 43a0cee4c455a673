# The web page: gemlore.js + gemlore.wasm, the assets packed into gemlore.data, and the page
# itself (web/: index.html, the service worker, the manifest, icons), all in GEMLORE_WEB_OUT,
# the folder to publish.
set(GEMLORE_WEB_OUT "${CMAKE_SOURCE_DIR}/build/web" CACHE PATH "The web page's folder")
set_target_properties(gemlore PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${GEMLORE_WEB_OUT}" SUFFIX ".js")
target_link_options(gemlore PRIVATE
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864 -sENVIRONMENT=web
  -sFORCE_FILESYSTEM=1 -lidbfs.js
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free
  -sEXPORTED_RUNTIME_METHODS=ccall,UTF8ToString
  --js-library "${CMAKE_SOURCE_DIR}/web/library.js"
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=gemlore_runtime_helpers
  --preload-file "${CMAKE_SOURCE_DIR}/assets@/assets")
file(GLOB_RECURSE _assets CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/assets/*")
file(GLOB _page CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/web/*")
# A changed asset or page file makes a new page (and a new service worker version).
set_property(TARGET gemlore APPEND PROPERTY LINK_DEPENDS ${_assets} ${_page})
add_custom_command(TARGET gemlore POST_BUILD
  COMMAND python3 "${CMAKE_SOURCE_DIR}/web/finish-page.py" "${CMAKE_SOURCE_DIR}/web" "${GEMLORE_WEB_OUT}"
  COMMENT "The web page: copying its files and versioning the service worker")
