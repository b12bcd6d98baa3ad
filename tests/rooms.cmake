# Checks the includes of the program's sources against the rooms: each library may include the
# headers of the libraries it links and no others. The include folders hold that line for
# "room/X.h" inside the room folders; what they cannot see is checked here: a path that climbs
# out with "../" (or starts at the root), and the window's files, which lie in src/ itself and
# so find every room's folder next to them.
#
# cmake -DSOURCE_DIR=<src> "-DROOMS=<room>=<room>,<room>...|..." -P rooms.cmake
# ROOMS names each library's folder (window: src/ itself) with the rooms it may include.
cmake_minimum_required(VERSION 3.25)

set(faults "")
string(REPLACE "|" ";" ROOMS "${ROOMS}")
foreach(entry ${ROOMS})
  string(REPLACE "=" ";" parts "${entry}")
  list(GET parts 0 room)
  list(GET parts 1 allowed)
  string(REPLACE "," ";" allowed "${allowed}")
  if(room STREQUAL "window")
    file(GLOB files ${SOURCE_DIR}/*.cpp ${SOURCE_DIR}/*.h)
    # The program's start wires the whole program together, devices included.
    list(FILTER files EXCLUDE REGEX "/Sequora\\.cpp$")
  else()
    file(GLOB files ${SOURCE_DIR}/${room}/*.cpp ${SOURCE_DIR}/${room}/*.h)
  endif()
  foreach(file ${files})
    file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line ${includes})
      string(REGEX REPLACE "^[^\"]*\"([^\"]*)\".*$" "\\1" path "${line}")
      file(RELATIVE_PATH where ${SOURCE_DIR} ${file})
      if(path MATCHES "(^|/)\\.\\./" OR path MATCHES "^/")
        string(APPEND faults "  src/${where}: \"${path}\" reaches around the include folders\n")
      elseif(path MATCHES "/")
        string(REGEX REPLACE "/.*$" "" target_room "${path}")
        if(NOT target_room IN_LIST allowed)
          string(APPEND faults "  src/${where}: \"${path}\" is in ${target_room}/, which ${room} may not include\n")
        endif()
      endif()
    endforeach()
  endforeach()
endforeach()

if(faults)
  message(FATAL_ERROR "Includes across the rooms:\n${faults}")
endif()
message(STATUS "Every include stays within its room's reach")
