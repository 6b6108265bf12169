# The Windows builds give the same programs, byte for byte, from the same sources, whatever
# folder they are built in and whenever (scripts/check-reproducible.sh compares two builds):
# - no folder of the build machine in a program: the paths the compiler writes (__FILE__,
#   the debug sections before stripping) are relative to the sources' and the build's root;
# - the link time in the PE header is SOURCE_DATE_EPOCH when the configuring environment
#   sets it, otherwise none (0). ld reads the variable itself while it links, so every link
#   runs with the configured value, whatever the environment of the build.
# Included by the root CMakeLists.txt for the Windows builds, before any target.

# The last map that matches wins: the build folder lies inside the sources.
add_compile_options(-ffile-prefix-map=${CMAKE_SOURCE_DIR}/=
                    -ffile-prefix-map=${CMAKE_BINARY_DIR}/=)

if(DEFINED ENV{SOURCE_DATE_EPOCH} AND NOT "$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
  set(SETUP_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
  if(NOT SETUP_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$" OR SETUP_SOURCE_DATE_EPOCH GREATER 4294967295)
    message(FATAL_ERROR "SOURCE_DATE_EPOCH=${SETUP_SOURCE_DATE_EPOCH} is no time for a PE "
                        "header (seconds since 1970, 32 bits)")
  endif()
  add_link_options(-Wl,--insert-timestamp)
  foreach(language C CXX)
    set(CMAKE_${language}_LINKER_LAUNCHER
        ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${SETUP_SOURCE_DATE_EPOCH})
  endforeach()
else()
  add_link_options(-Wl,--no-insert-timestamp)
endif()
