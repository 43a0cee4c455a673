# gemlore_layer(NAME DIR ...): a static library of every .cpp under DIR.
# New files join their layer by being created; no list to edit.
function(gemlore_layer name dir)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT sources)
    set(stub ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
    file(WRITE ${stub} "// ${name} has no sources yet\n")
    set(sources ${stub})
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_compile_definitions(${name} PUBLIC GEMLORE_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                                            GEMLORE_VERSION="${PROJECT_VERSION}")
endfunction()
