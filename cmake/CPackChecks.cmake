# Read by cpack for every package it makes.  A .deb's Depends are read off
# the linked libraries by dpkg-shlibdeps, which needs `file`; without them
# CPack would only warn and write a package that depends on nothing.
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
