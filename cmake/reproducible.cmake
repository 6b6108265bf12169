# The Windows builds give the same programs, byte for byte, from the same sources, whatever
# folder they are built in and whenever (scripts/check-reproducible.sh compares two builds):
# - no folder of the build machine in a program: the paths the compiler writes (__FILE__,
#   the debug sections before stripping) are relative to the sources' and the build's root;
# - no link time in the PE header (0), except in the programs that ship
#   (setup_release_link_time): there it is SOURCE_DATE_EPOCH when the configuring
#   environment sets it. ld reads the variable itself while it links, so their links run
#   with the configured value, whatever the environment of the build. The test programs stay
#   without one, so a new SOURCE_DATE_EPOCH relinks the shipped programs only.
# Included by the root CMakeLists.txt for the Windows builds, before any target.

# The last map that matches wins: the build folder lies inside the sources.
add_compile_options(-ffile-prefix-map=${CMAKE_SOURCE_DIR}/=
                    -ffile-prefix-map=${CMAKE_BINARY_DIR}/=)
add_link_options(-Wl,--no-insert-timestamp)

set(SETUP_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
if(NOT SETUP_SOURCE_DATE_EPOCH STREQUAL ""
   AND (NOT SETUP_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$"
        OR SETUP_SOURCE_DATE_EPOCH GREATER 4294967295))
  message(FATAL_ERROR "SOURCE_DATE_EPOCH=${SETUP_SOURCE_DATE_EPOCH} is no time for a PE "
                      "header (seconds since 1970, 32 bits)")
endif()

# A shipped program's PE header carries SOURCE_DATE_EPOCH as its link time, when it is set.
function(setup_release_link_time target)
  if(SETUP_SOURCE_DATE_EPOCH STREQUAL "")
    return()
  endif()
  # After the folder's --no-insert-timestamp: ld takes the last of the two.
  target_link_options(${target} PRIVATE -Wl,--insert-timestamp)
  set_target_properties(${target} PROPERTIES
    C_LINKER_LAUNCHER "${CMAKE_COMMAND};-E;env;SOURCE_DATE_EPOCH=${SETUP_SOURCE_DATE_EPOCH}"
    CXX_LINKER_LAUNCHER "${CMAKE_COMMAND};-E;env;SOURCE_DATE_EPOCH=${SETUP_SOURCE_DATE_EPOCH}")
endfunction()
