# Provides SDL2::SDL2 (and SDL2::SDL2main where SDL ships it), from SDL's own
# CMake package or, failing that, from pkg-config.
find_package(SDL2 CONFIG QUIET)
if(NOT TARGET SDL2::SDL2 AND TARGET SDL2::SDL2-static)
  # A static SDL only (the web build's).
  get_target_property(sdl_include SDL2::SDL2-static INTERFACE_INCLUDE_DIRECTORIES)
  add_library(SDL2::SDL2 INTERFACE IMPORTED)
  set_target_properties(SDL2::SDL2 PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${sdl_include}"
                                              INTERFACE_LINK_LIBRARIES SDL2::SDL2-static)
endif()
if(NOT TARGET SDL2::SDL2)
  find_package(PkgConfig QUIET)
  if(PkgConfig_FOUND)
    pkg_check_modules(SDL2_PC QUIET sdl2)
  endif()
  if(NOT SDL2_PC_FOUND)
    message(FATAL_ERROR
      "SDL 2 was not found. Install its development files: "
      "libsdl2-dev (Debian, Ubuntu), SDL2-devel (Fedora), sdl2 (Homebrew, vcpkg), "
      "or set CMAKE_PREFIX_PATH to an SDL 2 installation.")
  endif()
  add_library(SDL2::SDL2 INTERFACE IMPORTED)
  set_target_properties(SDL2::SDL2 PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${SDL2_PC_INCLUDE_DIRS}"
    INTERFACE_COMPILE_OPTIONS "${SDL2_PC_CFLAGS_OTHER}"
    INTERFACE_LINK_LIBRARIES "${SDL2_PC_LINK_LIBRARIES}")
endif()
message(STATUS "SDL 2: ${SDL2_VERSION}${SDL2_PC_VERSION}")
