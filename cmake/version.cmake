# The launcher's version, read from the file VERSION at the root of the sources: the one
# place it is written. Four numbers with dots, each at most 65535 (the version resource
# holds them as four 16-bit fields). The build writes it into generated/setup_version.h
# (SETUP_VERSION_TEXT, SETUP_VERSION_BINARY) and into the application manifest; the version
# resource and the launcher read it from there.
# Included by the root CMakeLists.txt, before any target: the folder `generated` is on the
# include path of everything built.
file(STRINGS ${CMAKE_SOURCE_DIR}/VERSION SETUP_VERSION LIMIT_COUNT 1)
# Read at configure time, so an edited VERSION must configure again: without this the next
# build finds nothing to do and ships the old version (scripts/check-version-fresh.sh).
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/VERSION)
set(_version_number "(0|[1-9][0-9]?[0-9]?[0-9]?[0-9]?)")
if(NOT SETUP_VERSION MATCHES "^${_version_number}\\.${_version_number}\\.${_version_number}\\.${_version_number}$")
  message(FATAL_ERROR "VERSION: \"${SETUP_VERSION}\" is not four numbers with dots "
                      "(1.2.3.4, no leading zeros)")
endif()
set(SETUP_VERSION_PARTS ${CMAKE_MATCH_1} ${CMAKE_MATCH_2} ${CMAKE_MATCH_3} ${CMAKE_MATCH_4})
foreach(part ${SETUP_VERSION_PARTS})
  if(part GREATER 65535)
    message(FATAL_ERROR "VERSION: ${part} of ${SETUP_VERSION} does not fit a 16-bit field")
  endif()
endforeach()
list(JOIN SETUP_VERSION_PARTS ", " SETUP_VERSION_BINARY)

configure_file(${CMAKE_SOURCE_DIR}/cmake/setup_version.h.in
               ${CMAKE_BINARY_DIR}/generated/setup_version.h @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/ui/setup.manifest.in
               ${CMAKE_BINARY_DIR}/generated/setup.manifest @ONLY)
include_directories(${CMAKE_BINARY_DIR}/generated)
