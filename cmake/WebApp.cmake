# The web page: gemlore.js + gemlore.wasm, the assets in two packages, and the page itself
# (web/: index.html, the service worker, the manifest, icons), all in GEMLORE_WEB_OUT, the
# folder to publish. The first package (gemlore.data, loaded by gemlore.js before the game
# starts) holds what the title screen needs and the publisher's settings (gemlore.ini, from
# GEMLORE_WEB_SETTINGS); the second (gemlore-late.data with its loader gemlore-late.js,
# fetched by the page after the first frame) the other pictures and the sounds.
# web/split-assets.py makes the split from web/first-package.txt.
#
# A second page, gemlore_test_page in GEMLORE_WEB_TEST_OUT, is the same game for the browser
# tests (make test-web): it keeps the state hooks and takes its test parameters from the
# address (developer keys, any level, a seed, the host, the online services); its settings
# file is GEMLORE_WEB_TEST_SETTINGS. The published page has none of that.
set(GEMLORE_WEB_OUT "${CMAKE_SOURCE_DIR}/build/web" CACHE PATH "The web page's folder")
set(GEMLORE_WEB_TEST_OUT "${CMAKE_SOURCE_DIR}/build/web-test" CACHE PATH
    "The browser tests' page's folder")
set(GEMLORE_WEB_SETTINGS "${CMAKE_SOURCE_DIR}/web/gemlore.ini" CACHE FILEPATH
    "The publisher's settings file (gemlore.ini keys) in the published page")
set(GEMLORE_WEB_TEST_SETTINGS "${CMAKE_SOURCE_DIR}/tests/web/publisher.ini" CACHE FILEPATH
    "The settings file of the browser tests' page")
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
# The test page's second package is the published one's.
add_custom_command(
  OUTPUT "${GEMLORE_WEB_TEST_OUT}/gemlore-late.data" "${GEMLORE_WEB_TEST_OUT}/gemlore-late.js"
  COMMAND ${CMAKE_COMMAND} -E make_directory "${GEMLORE_WEB_TEST_OUT}"
  COMMAND ${CMAKE_COMMAND} -E copy "${GEMLORE_WEB_OUT}/gemlore-late.data"
          "${GEMLORE_WEB_OUT}/gemlore-late.js" "${GEMLORE_WEB_TEST_OUT}/"
  DEPENDS "${_split}/split.stamp" "${GEMLORE_WEB_OUT}/gemlore-late.data"
          "${GEMLORE_WEB_OUT}/gemlore-late.js"
  VERBATIM)
add_custom_target(gemlore_web_test_assets DEPENDS "${GEMLORE_WEB_TEST_OUT}/gemlore-late.data")

file(GLOB _page CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/web/*")

# One page: `target` linked into `out` with `settings` as /assets/gemlore.ini; finish-page.py
# adds the page's files (`page_option`: --test-page keeps the test parameters).
function(gemlore_web_page target out settings assets_target page_option)
  add_dependencies(${target} ${assets_target})
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${out}"
                        OUTPUT_NAME gemlore SUFFIX ".js")
  target_link_options(${target} PRIVATE
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864 -sENVIRONMENT=web
    -sFORCE_FILESYSTEM=1 -lidbfs.js
    -sEXPORTED_FUNCTIONS=_main,_malloc,_free
    -sEXPORTED_RUNTIME_METHODS=ccall,UTF8ToString
    --js-library "${CMAKE_SOURCE_DIR}/web/library.js"
    -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=gemlore_runtime_helpers
    # SHELL: keeps the two --preload-file options apart (CMake drops repeated options).
    "SHELL:--preload-file ${_split}/first@/assets"
    "SHELL:--preload-file ${settings}@/assets/gemlore.ini")
  # A changed asset, settings or page file makes a new page (and a new service worker version).
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${_split}/split.stamp"
               "${settings}" ${_page})
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND python3 "${CMAKE_SOURCE_DIR}/web/finish-page.py" ${page_option}
            "${CMAKE_SOURCE_DIR}/web" "${out}"
    COMMENT "The web page in ${out}: copying its files and versioning the service worker")
endfunction()

gemlore_web_page(gemlore "${GEMLORE_WEB_OUT}" "${GEMLORE_WEB_SETTINGS}" gemlore_web_assets "")
gemlore_web_page(gemlore_test_page "${GEMLORE_WEB_TEST_OUT}" "${GEMLORE_WEB_TEST_SETTINGS}"
                 gemlore_web_test_assets --test-page)
