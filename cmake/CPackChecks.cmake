# Read by cpack for every package it makes.

# Reproducible packages: every time stamp in them (the .deb's members and
# files, the ZIP's entries) is SOURCE_DATE_EPOCH, which CPack honours; when
# it is not given, the last commit's time, or without git the time of the
# top CMakeLists.txt (which a source archive keeps).
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(COMMAND git -C "${CPACK_TESSAL2_SOURCE_DIR}" log -1 --format=%ct
                  OUTPUT_VARIABLE epoch RESULT_VARIABLE status
                  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(NOT status EQUAL 0 OR NOT epoch MATCHES "^[0-9]+$")
    file(TIMESTAMP "${CPACK_TESSAL2_SOURCE_DIR}/CMakeLists.txt" epoch "%s" UTC)
  endif()
  set(ENV{SOURCE_DATE_EPOCH} "${epoch}")
endif()

# A .deb's Depends are read off the linked libraries by dpkg-shlibdeps,
# which needs `file`; without them CPack would only warn and write a package
# that depends on nothing.
if(CPACK_GENERATOR STREQUAL "DEB")
  # On PATH, as a shell would find them.
  find_program(TESSAL2_DPKG_SHLIBDEPS dpkg-shlibdeps NO_CMAKE_SYSTEM_PATH)
  find_program(TESSAL2_FILE file NO_CMAKE_SYSTEM_PATH)
  set(missing)
  if(NOT TESSAL2_DPKG_SHLIBDEPS)
    list(APPEND missing "dpkg-shlibdeps (package dpkg-dev)")
  endif()
  if(NOT TESSAL2_FILE)
    list(APPEND missing "file (package file)")
  endif()
  if(missing)
    list(JOIN missing " and " missing)
    message(FATAL_ERROR "The .deb's dependencies are read off its libraries, which needs ${missing}: "
                        "install them (script/bootstrap does) and run cpack again.")
  endif()
endif()
