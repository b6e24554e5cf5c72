# Floors inside one layer. A layer whose folder holds many sub-folders (the memo screens) stacks
# them on floors: a file may include a folder of a floor below its own, and its own folder, but no
# other folder of its floor or of one above. No sub-folder can then include one that includes it
# back. The floors are declared once, in the area.cmake beside the sources; the build checks every
# include of the area against them before it compiles the layer, and stops at one that runs up.
#
#   orsel_floors(<target> <folder below src/> FLOOR <sub-folders>... [FLOOR <sub-folders>...]...)
#
# The first FLOOR is the top. Every sub-folder of the area stands on exactly one floor.
set(ORSEL_FLOORS_CHECK "${CMAKE_CURRENT_LIST_DIR}/check_floors.cmake")

function(orsel_floors target area)
  set(floors "")
  set(count 0)
  foreach(word IN LISTS ARGN)
    if(word STREQUAL "FLOOR")
      math(EXPR count "${count} + 1")
    elseif(count EQUAL 0)
      message(FATAL_ERROR "orsel_floors(${target}): '${word}' stands before the first FLOOR")
    else()
      list(APPEND floors "${word}=${count}")
    endif()
  endforeach()

  set(root "${ORSEL_SOURCE_ROOT}/${area}")
  file(GLOB children RELATIVE "${root}" CONFIGURE_DEPENDS "${root}/*")
  foreach(child IN LISTS children)
    if(IS_DIRECTORY "${root}/${child}" AND NOT floors MATCHES "(^|;)${child}=")
      message(FATAL_ERROR "orsel_floors(${target}): the folder ${area}/${child} stands on no floor")
    endif()
  endforeach()

  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${root}/*.h" "${root}/*.cpp")
  set(stamp "${CMAKE_CURRENT_BINARY_DIR}/${target}_floors.stamp")
  string(REPLACE ";" "," floor_words "${floors}")
  add_custom_command(
    OUTPUT "${stamp}"
    COMMAND "${CMAKE_COMMAND}" "-DAREA=${area}" "-DROOT=${root}" "-DFLOORS=${floor_words}" "-DSTAMP=${stamp}"
            -P "${ORSEL_FLOORS_CHECK}"
    DEPENDS ${sources} "${ORSEL_FLOORS_CHECK}"
    COMMENT "Checking the floors of ${area}"
    VERBATIM)
  add_custom_target(${target}_floors DEPENDS "${stamp}")
  add_dependencies(${target} ${target}_floors)
endfunction()
