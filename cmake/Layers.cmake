# The layers: engine <- game <- host <- app. Each layer sees only itself and the layers below
# it, and the compiler enforces that: a layer's headers are reached through an include root
# of its own under the build tree (build/layers/<layer>/<layer> links to src/<layer>), and a
# target gets the roots of the layers it links to and no others. So `#include "game/..."` in
# an engine file fails with "No such file", as tests/layering checks.

# gemlore_layer_root(LAYER OUT_VAR): makes LAYER's include root and puts its path in OUT_VAR.
function(gemlore_layer_root layer out)
  set(root ${CMAKE_BINARY_DIR}/layers/${layer})
  if(NOT IS_SYMLINK ${root}/${layer})
    file(MAKE_DIRECTORY ${root})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/src/${layer} ${root}/${layer} SYMBOLIC)
  endif()
  set(${out} ${root} PARENT_SCOPE)
endfunction()

# gemlore_layer(NAME LAYER [EXCLUDE FOLDER...]): a static library of every .cpp under
# src/LAYER (less the folders under it that EXCLUDE names: a sub-layer of their own), with that
# layer's include root. It sees lower layers by linking them (target_link_libraries).
# New files join their layer by being created; no list to edit.
function(gemlore_layer name layer)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "EXCLUDE")
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${layer}/*.cpp)
  foreach(folder ${arg_EXCLUDE})
    list(FILTER sources EXCLUDE REGEX "^${CMAKE_SOURCE_DIR}/src/${layer}/${folder}/")
  endforeach()
  # NAME.web.cpp is the web build's NAME.cpp: one of the two joins the layer.
  set(web_sources ${sources})
  list(FILTER web_sources INCLUDE REGEX "\\.web\\.cpp$")
  list(FILTER sources EXCLUDE REGEX "\\.web\\.cpp$")
  if(EMSCRIPTEN)
    foreach(web ${web_sources})
      string(REGEX REPLACE "\\.web\\.cpp$" ".cpp" desktop "${web}")
      list(REMOVE_ITEM sources "${desktop}")
    endforeach()
    list(APPEND sources ${web_sources})
  endif()
  if(NOT sources)
    set(stub ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
    file(WRITE ${stub} "// ${name} has no sources yet\n")
    set(sources ${stub})
  endif()
  add_library(${name} STATIC ${sources})
  gemlore_layer_root(${layer} root)
  target_include_directories(${name} PUBLIC ${root})
endfunction()

# gemlore_sublayer(NAME LAYER FOLDER... ): a static library of every .cpp under the FOLDERs
# of src/LAYER, whose include root holds those folders alone (build/layers/NAME/LAYER/FOLDER
# links to src/LAYER/FOLDER). So the game's rules, built from game/rules and game/foundation,
# fail to find any other game or engine header, as tests/layering checks.
function(gemlore_sublayer name layer)
  set(root ${CMAKE_BINARY_DIR}/layers/${name})
  set(sources)
  foreach(folder ${ARGN})
    if(NOT IS_SYMLINK ${root}/${layer}/${folder})
      file(MAKE_DIRECTORY ${root}/${layer})
      file(CREATE_LINK ${CMAKE_SOURCE_DIR}/src/${layer}/${folder} ${root}/${layer}/${folder}
           SYMBOLIC)
    endif()
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${layer}/${folder}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${root})
endfunction()
