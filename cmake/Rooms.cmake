# The rooms of src/ and the arrows between them: room_uses_<room> lists the rooms (below it) that
# a room may use. src/CMakeLists.txt links the room libraries by this table, and tests/layers.cmake
# checks every #include in src/ against it, so the two can never disagree.
set(brindlewick_rooms platform fs settings convert filelist app)

set(room_uses_platform "")
set(room_uses_fs platform)
set(room_uses_settings platform)
set(room_uses_convert fs platform)
set(room_uses_filelist fs settings platform)
set(room_uses_app convert filelist fs settings platform)

# The worker is a program of its own: of the program's sources it may include these files alone
# (the frames, the messages they carry, and what a picture is by its first bytes).
set(worker_shared_headers convert/WorkerFrames.h convert/WorkerMessages.h convert/PictureFormat.h
  convert/TooLargeWords.h)

# Links <target> to the room libraries its <sources> include ("room/Header.h"), for the tests and
# benchmarks, which may use any room. A source is read again whenever it changes, so a new include
# needs no edit of a CMakeLists.txt.
function(link_included_rooms target visibility)
  set(rooms "")
  foreach(source ${ARGN})
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
    file(STRINGS ${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[a-z]+/")
    foreach(line ${includes})
      string(REGEX REPLACE "^[^\"]*\"([a-z]+)/.*$" "\\1" room "${line}")
      if(room IN_LIST brindlewick_rooms)
        list(APPEND rooms brindlewick_${room})
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES rooms)
  target_link_libraries(${target} ${visibility} ${rooms})
endfunction()
