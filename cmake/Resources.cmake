# Build dependencies of the installer's resource script. CMake does not look
# inside .rc files for the files they name, so a changed bitmap would leave the
# executable stale. The list is read from the script at configure time, and a
# change to the script re-runs configure, so a new resource line is covered too.
# Included by the top-level CMakeLists.txt after the payloads and the release
# files are generated.

# lv_rc_inputs(out rc search...): the files that rc names in resource statements
# (NAME TYPE [options] FILE) and in #include "..." lines, and again for the
# scripts it includes from the source tree. search: the folders windres looks in,
# in its order (its working folder, then the -I folders).
function(lv_rc_inputs out rc)
  set(search ${ARGN})
  set(inputs "")
  set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${rc})
  file(READ "${rc}" text)
  # One list entry per line: characters that CMake lists treat specially go first.
  string(REGEX REPLACE "[][;\r]" " " text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  get_filename_component(rc_dir "${rc}" DIRECTORY)
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    set(name "")
    if(line MATCHES "^[ \t]*#[ \t]*include[ \t]+\"([^\"]+)\"")
      set(name "${CMAKE_MATCH_1}")
      set(dirs ${rc_dir} ${search}) # the preprocessor looks beside the script first
    elseif(line MATCHES "^[ \t]*(\"[^\"]*\"|[A-Za-z0-9_]+)[ \t]+([A-Za-z_][A-Za-z0-9_]*|[0-9]+)(([ \t]+(PRELOAD|LOADONCALL|FIXED|MOVEABLE|DISCARDABLE|PURE|IMPURE|SHARED|NONSHARED))*)[ \t]+(\"[^\"]+\"|[^ \t\",{}|]*\\.[^ \t\",{}|]*)[ \t]*(//.*)?$")
      set(name "${CMAKE_MATCH_6}")
      string(REGEX REPLACE "^\"(.*)\"$" "\\1" name "${name}")
      set(dirs ${search})
    endif()
    if(name STREQUAL "")
      continue()
    endif()
    set(found "")
    if(IS_ABSOLUTE "${name}")
      if(EXISTS "${name}")
        set(found "${name}")
      endif()
    else()
      foreach(dir IN LISTS dirs)
        if(EXISTS "${dir}/${name}" AND NOT IS_DIRECTORY "${dir}/${name}")
          set(found "${dir}/${name}")
          break()
        endif()
      endforeach()
    endif()
    if(found STREQUAL "")
      string(REPLACE ";" " " where "${dirs}")
      message(FATAL_ERROR " ${rc}:${number}: \"${name}\" is in none of the folders the resource compiler searches:\n ${where}")
    endif()
    list(APPEND inputs "${found}")
    # Scripts of the source tree are read in turn; generated ones (payloads.rc,
    # version.rc) name only files whose dependencies are set where they are made.
    string(FIND "${found}" "${CMAKE_BINARY_DIR}/" in_build)
    if(found MATCHES "\\.rc$" AND NOT in_build EQUAL 0)
      lv_rc_inputs(nested "${found}" ${search})
      list(APPEND inputs ${nested})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES inputs)
  set(${out} "${inputs}" PARENT_SCOPE)
endfunction()

# windres runs in the build folder and is given the target's include folders.
get_target_property(lv_rc_dirs LumivortexSetup INCLUDE_DIRECTORIES)
lv_rc_inputs(lv_rc_files ${LV_INSTALLER_RC} ${CMAKE_BINARY_DIR} ${lv_rc_dirs} ${CMAKE_SOURCE_DIR})
set_property(SOURCE ${LV_INSTALLER_RC} APPEND PROPERTY OBJECT_DEPENDS ${lv_rc_files} ${LV_PAYLOAD_FILES})
