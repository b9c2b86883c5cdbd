# Copies the shipped program files (install/) into the build's program folder, run as
#   cmake -DSRC=<install dir> -DDST=<program folder> -P CopyInstall.cmake
# Shipped documents are refreshed when they change; the user's documents ("custom.xml" and
# everything under "CFG/") are only put in place when missing, so running the terminal from
# the build folder keeps its watchlists, marks and settings across builds.
file(GLOB_RECURSE files RELATIVE "${SRC}" "${SRC}/*")
foreach(rel IN LISTS files)
  get_filename_component(name "${rel}" NAME)
  # artwork/ holds the program that draws the pictures, not files of the folder.
  if(name STREQUAL ".gitkeep" OR rel MATCHES "^artwork/")
    continue()
  endif()
  set(to "${DST}/${rel}")
  if(rel STREQUAL "custom.xml" OR rel MATCHES "^CFG/")
    if(EXISTS "${to}")
      continue()
    endif()
  endif()
  get_filename_component(dir "${to}" DIRECTORY)
  file(MAKE_DIRECTORY "${dir}")
  file(COPY_FILE "${SRC}/${rel}" "${to}" ONLY_IF_DIFFERENT)
endforeach()
foreach(dir CD CFG Finance Info)
  file(MAKE_DIRECTORY "${DST}/${dir}")
endforeach()
