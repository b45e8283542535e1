# The layers test: cmake -DSOURCE_DIR=<project> -P layers.cmake
# Checks every #include "..." in src/ against the arrows of cmake/Rooms.cmake, which the build
# also holds, and catches what the build cannot see: an include that climbs out with "../", a
# name of the window or of a room above in a room that may not use it, and the window's handler
# names spelt in a string below the window's room.
cmake_minimum_required(VERSION 3.19)
include(${SOURCE_DIR}/cmake/Rooms.cmake)
set(src ${SOURCE_DIR}/src)

file(GLOB_RECURSE files RELATIVE ${src} ${src}/*.h ${src}/*.cpp)
set(failures 0)
foreach(file ${files})
  string(REGEX MATCH "^[^/]+" room "${file}")
  if(room STREQUAL file)
    continue() # a file directly in src/
  endif()
  get_filename_component(dir ${file} DIRECTORY)
  set(allowed ${room} ${room_uses_${room}})

  file(STRINGS ${src}/${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line ${includes})
    string(REGEX REPLACE "^[^\"]*\"([^\"]*)\".*$" "\\1" path "${line}")
    if(path MATCHES "^\\.\\./")
      get_filename_component(absolute ${src}/${dir}/${path} ABSOLUTE)
      file(RELATIVE_PATH path ${src} ${absolute})
    elseif(NOT path MATCHES "/")
      continue() # a header beside the file, in its own room
    endif()
    string(REGEX MATCH "^[^/]+" used "${path}")
    if(used STREQUAL room)
      continue()
    endif()
    if(room STREQUAL "convert-worker")
      if(NOT path IN_LIST worker_shared_headers)
        list(JOIN worker_shared_headers ", " shared)
        message(SEND_ERROR "src/${file}: ${line}: the worker shares only ${shared}")
        math(EXPR failures "${failures} + 1")
      endif()
    elseif(room IN_LIST brindlewick_rooms AND (used IN_LIST brindlewick_rooms
                                                OR used STREQUAL "convert-worker"))
      if(NOT used IN_LIST allowed)
        message(SEND_ERROR "src/${file}: ${line}: ${room} may not use ${used}")
        math(EXPR failures "${failures} + 1")
      endif()
    endif()
  endforeach()

  # The window's vocabulary stays in the window's room: below app/ no code names the window
  # (MainPanel, or Form1, its designed name), and no string names one of its handlers or the
  # window itself, since those are the error boxes' words and app/ gives them to the rooms below
  # (DesignedNames.h). In platform/ no path leads into a room above it.
  if(room STREQUAL "app")
    continue()
  endif()
  set(window_words "(_Click|_Change|_OLEDrag|_DblClick|_KeyDown|_ItemClick|_MouseMove|Form_Load|Form_Unload|Form1|ListView1_)")
  file(STRINGS ${src}/${file} lines REGEX "Form1|MainPanel|[a-z-]+/|\"")
  foreach(line ${lines})
    string(REGEX REPLACE "\"([^\"\\\\]|\\\\.)*\"" "\"\"" code "${line}")
    string(REGEX MATCHALL "\"([^\"\\\\]|\\\\.)*\"" strings "${line}")
    if(code MATCHES "(^|[^A-Za-z0-9_])(Form1|MainPanel)([^A-Za-z0-9_]|$)")
      message(SEND_ERROR "src/${file}: ${line}: only app/ names the window")
      math(EXPR failures "${failures} + 1")
    elseif(strings MATCHES "${window_words}")
      message(SEND_ERROR "src/${file}: ${line}: only app/ spells the window's handlers")
      math(EXPR failures "${failures} + 1")
    elseif(room STREQUAL "platform"
           AND code MATCHES "(^|[^A-Za-z0-9_/.-])(fs|settings|convert|filelist|app)/[A-Za-z]")
      message(SEND_ERROR "src/${file}: ${line}: platform names a room above it")
      math(EXPR failures "${failures} + 1")
    endif()
  endforeach()
endforeach()

list(LENGTH files checked)
if(failures GREATER 0)
  message(FATAL_ERROR "${failures} layer violation(s) in ${checked} files of src/")
endif()
message(STATUS "${checked} files of src/ keep to the rooms' arrows")
