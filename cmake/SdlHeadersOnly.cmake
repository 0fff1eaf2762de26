# SDL2::SDL2 with SDL's headers alone, for builds that link the fake SDL in
# place of the library: cross builds of the tests, run under an emulator.
# The build machine's own headers serve: what they declare does not depend
# on the CPU (the byte order comes from the target's <endian.h>), and the
# x86 intrinsics that the configuration may name are kept out.  Debian keeps
# the configuration in a directory of the machine's architecture; it is
# staged beside the other headers.
find_path(TESSAL2_SDL_HEADERS SDL.h PATHS /usr/include/SDL2 /usr/local/include/SDL2
          NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(staged ${PROJECT_BINARY_DIR}/sdl-headers)
file(COPY ${TESSAL2_SDL_HEADERS}/ DESTINATION ${staged}/SDL2)
file(GLOB real_config /usr/include/*/SDL2/_real_SDL_config.h)
if(real_config)
  list(GET real_config 0 real_config)
  file(COPY ${real_config} DESTINATION ${staged}/SDL2)
endif()
add_library(SDL2::SDL2 INTERFACE IMPORTED)
set_target_properties(SDL2::SDL2 PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${staged}/SDL2;${staged}"
  INTERFACE_COMPILE_DEFINITIONS SDL_DISABLE_IMMINTRIN_H)
