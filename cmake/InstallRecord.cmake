# Run first at every install (cmake --install): notes which of the folders
# the install writes into do not exist yet, so that the uninstall target
# removes those it created and no other.  The note is kept in the build
# directory beside install_manifest.txt, for the prefix it was made for.
#
# Set by the install rule: TESSAL2_RECORD (the note's name), TESSAL2_ICONS (the
# build's icon tree) and TESSAL2_ICON_DEST (where it goes), TESSAL2_DIRS
# (the other folders), both relative to the prefix.
set(prefix "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
# One note per prefix: cpack installs into a folder of its own too.
string(MD5 key "${prefix}")
set(TESSAL2_RECORD "${TESSAL2_RECORD}-${key}.txt")
file(GLOB_RECURSE icons RELATIVE "${TESSAL2_ICONS}" "${TESSAL2_ICONS}/*")
set(dirs ${TESSAL2_DIRS})
foreach(icon IN LISTS icons)
  get_filename_component(dir "${TESSAL2_ICON_DEST}/${icon}" DIRECTORY)
  list(APPEND dirs "${dir}")
endforeach()
set(created)
if(EXISTS "${TESSAL2_RECORD}")
  file(STRINGS "${TESSAL2_RECORD}" note)
  list(POP_FRONT note recorded_prefix)
  set(created ${note})  # an install again over an earlier one
endif()
foreach(dir IN LISTS dirs)
  # The folder and each parent up to the prefix.
  while(NOT dir STREQUAL "" AND NOT dir STREQUAL ".")
    if(NOT IS_DIRECTORY "${prefix}/${dir}")
      list(APPEND created "${prefix}/${dir}")
    endif()
    get_filename_component(dir "${dir}" DIRECTORY)
  endwhile()
endforeach()
# The prefix itself, and each of its parents, where the install makes them.
set(up "${prefix}")
while(NOT IS_DIRECTORY "${up}")
  list(APPEND created "${up}")
  get_filename_component(parent "${up}" DIRECTORY)
  if(parent STREQUAL up)
    break()
  endif()
  set(up "${parent}")
endwhile()
list(REMOVE_DUPLICATES created)
string(REPLACE ";" "\n" lines "${prefix};${created}")
file(WRITE "${TESSAL2_RECORD}" "${lines}\n")
