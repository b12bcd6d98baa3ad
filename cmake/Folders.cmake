# Each library of the program is one folder of src/, and sees its own headers and those of the
# libraries it links, and no others: its include folder in the build tree holds one link named
# after its folder ("media/X.h" finds src/media/X.h, "components/base/X.h" finds
# src/components/base/X.h), given only to its own target and passed on through the links. An
# include across the line fails the build. Same-folder and "../" includes, which no include
# folder governs, are checked by tests/folders.cmake, from the reach that sequora_folder_reach
# reads off the links.
set(SEQUORA_SOURCE_ROOT ${CMAKE_CURRENT_LIST_DIR}/../src)
cmake_path(NORMAL_PATH SEQUORA_SOURCE_ROOT)

# sequora_folder(<target> <folder>): <target> is the library of src/<folder>.
function(sequora_folder target folder)
  string(REPLACE "/" "_" name ${folder})
  set(root ${PROJECT_BINARY_DIR}/include/${name})
  cmake_path(GET folder PARENT_PATH parent)
  file(MAKE_DIRECTORY ${root}/${parent})
  file(CREATE_LINK ${SEQUORA_SOURCE_ROOT}/${folder} ${root}/${folder} SYMBOLIC)
  target_include_directories(${target} PUBLIC ${root})
  set_target_properties(${target} PROPERTIES SEQUORA_FOLDER ${folder})
  set_property(GLOBAL APPEND PROPERTY SEQUORA_FOLDER_TARGETS ${target})
endfunction()

# sequora_folder_reach(<variable>): "<folder>=<folder>,<folder>...|..." for every library made
# by sequora_folder, each with the folders it may include: its own and those of every library
# it links, directly or through their links.
function(sequora_folder_reach variable)
  get_property(targets GLOBAL PROPERTY SEQUORA_FOLDER_TARGETS)
  set(reach "")
  foreach(target ${targets})
    get_target_property(folder ${target} SEQUORA_FOLDER)
    set(allowed ${folder})
    set(seen ${target})
    get_target_property(pending ${target} LINK_LIBRARIES)
    while(pending)
      list(POP_FRONT pending link)
      if(TARGET ${link} AND NOT link IN_LIST seen)
        list(APPEND seen ${link})
        get_target_property(linked ${link} SEQUORA_FOLDER)
        if(linked)
          list(APPEND allowed ${linked})
          get_target_property(further ${link} INTERFACE_LINK_LIBRARIES)
          if(further)
            list(APPEND pending ${further})
          endif()
        endif()
      endif()
    endwhile()
    list(JOIN allowed "," allowed)
    list(APPEND reach "${folder}=${allowed}")
  endforeach()
  list(JOIN reach "|" reach)
  set(${variable} "${reach}" PARENT_SCOPE)
endfunction()
