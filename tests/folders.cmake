# Checks the includes of the program's sources against the include folders: each library may
# include the headers of the libraries it links and no others. The include folders hold that
# line for "folder/X.h"; what they cannot see is checked here: a path that climbs out with "../"
# (or starts at the root), and the window's files, which lie in src/ itself and so find every
# folder next to them.
#
# cmake -DSOURCE_DIR=<src> "-DREACH=<folder>=<folder>,<folder>...|..." -P folders.cmake
# REACH names each library's folder (window: src/ itself) with the folders it may include.
cmake_minimum_required(VERSION 3.25)

set(faults "")
string(REPLACE "|" ";" REACH "${REACH}")
foreach(entry ${REACH})
  string(REPLACE "=" ";" parts "${entry}")
  list(GET parts 0 folder)
  list(GET parts 1 allowed)
  string(REPLACE "," ";" allowed "${allowed}")
  if(folder STREQUAL "window")
    file(GLOB files ${SOURCE_DIR}/*.cpp ${SOURCE_DIR}/*.h)
    # The program's start wires the whole program together, devices included.
    list(FILTER files EXCLUDE REGEX "/Sequora\\.cpp$")
  else()
    file(GLOB files ${SOURCE_DIR}/${folder}/*.cpp ${SOURCE_DIR}/${folder}/*.h)
  endif()
  foreach(file ${files})
    file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line ${includes})
      string(REGEX REPLACE "^[^\"]*\"([^\"]*)\".*$" "\\1" path "${line}")
      file(RELATIVE_PATH where ${SOURCE_DIR} ${file})
      if(path MATCHES "(^|/)\\.\\./" OR path MATCHES "^/")
        string(APPEND faults "  src/${where}: \"${path}\" reaches around the include folders\n")
      elseif(path MATCHES "/")
        # The folder of the header: "components/base/X.h" is in components/base.
        string(REGEX REPLACE "/[^/]*$" "" target_folder "${path}")
        if(NOT target_folder IN_LIST allowed)
          string(APPEND faults "  src/${where}: \"${path}\" is in ${target_folder}/, which ${folder} may not include\n")
        endif()
      endif()
    endforeach()
  endforeach()
endforeach()

if(faults)
  message(FATAL_ERROR "Includes across the include folders:\n${faults}")
endif()
message(STATUS "Every include stays within its library's reach")
