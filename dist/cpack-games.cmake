# Run by CPack after it installs into its staging folder, before it builds the package:
# Debian keeps the programs of section "games" in /usr/games, not /usr/bin.
foreach(stage IN LISTS CPACK_TEMPORARY_INSTALL_DIRECTORY)
  set(bin ${stage}${CPACK_PACKAGING_INSTALL_PREFIX}/bin)
  set(games ${stage}${CPACK_PACKAGING_INSTALL_PREFIX}/games)
  if(EXISTS ${bin}/gemlore)
    file(MAKE_DIRECTORY ${games})
    file(RENAME ${bin}/gemlore ${games}/gemlore)
    file(GLOB left ${bin}/*)
    if(NOT left)
      file(REMOVE_RECURSE ${bin})
    endif()
  endif()
endforeach()
