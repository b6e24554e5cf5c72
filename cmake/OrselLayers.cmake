# One library per layer (static; shared in the test build, see ORSEL_SHARED_LAYERS). Each layer
# sees only its own folders and those of the layers it links: its folders are linked (as symbolic
# links) into an include root of its own under the build folder, and src/ itself is on no include
# path. A header of a layer that a target does not link is therefore not found, and the build
# stops at the #include that crosses the line.
#
#   orsel_layer(<target> FOLDERS <folders below src/>... [LINKS <public links>...] [PRIVATE_LINKS ...])
#
# A folder's sources are collected recursively; a new file needs no CMake edit.
set(ORSEL_SOURCE_ROOT "${CMAKE_SOURCE_DIR}/src")
set(ORSEL_LAYER_ROOTS "${CMAKE_BINARY_DIR}/layers")

function(orsel_layer target)
  cmake_parse_arguments(LAYER "" "" "FOLDERS;LINKS;PRIVATE_LINKS;EXCLUDE" ${ARGN})
  add_library(${target} ${ORSEL_LIBRARY_TYPE})
  set(root "${ORSEL_LAYER_ROOTS}/${target}")
  set(sources "")
  foreach(folder IN LISTS LAYER_FOLDERS)
    get_filename_component(parent "${root}/${folder}" DIRECTORY)
    file(MAKE_DIRECTORY "${parent}")
    file(CREATE_LINK "${ORSEL_SOURCE_ROOT}/${folder}" "${root}/${folder}" SYMBOLIC)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS "${ORSEL_SOURCE_ROOT}/${folder}/*.h" "${ORSEL_SOURCE_ROOT}/${folder}/*.cpp")
    list(APPEND sources ${found})
  endforeach()
  foreach(pattern IN LISTS LAYER_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${pattern}")
  endforeach()
  # Every header of the layer, compiled once in one unit: a header that no source of its own
  # layer includes is held to the layer's lines too.
  set(headers_unit "${root}/all_headers_of_${target}.cpp")
  set(headers_text "// Generated: every header of ${target}.\n")
  foreach(file IN LISTS sources)
    if(file MATCHES "\\.h$")
      file(RELATIVE_PATH relative "${ORSEL_SOURCE_ROOT}" "${file}")
      string(APPEND headers_text "#include \"${relative}\"\n")
    endif()
  endforeach()
  file(CONFIGURE OUTPUT "${headers_unit}" CONTENT "${headers_text}")
  target_sources(${target} PRIVATE ${sources} "${headers_unit}")
  target_include_directories(${target} PUBLIC "${root}")
  target_compile_definitions(${target} PUBLIC QT_NO_KEYWORDS)
  target_link_libraries(${target} PUBLIC orsel_warnings ${LAYER_LINKS} PRIVATE ${LAYER_PRIVATE_LINKS})
  # An area with its own build steps (resources, settings) keeps them in an area.cmake beside its sources.
  foreach(folder IN LISTS LAYER_FOLDERS)
    if(EXISTS "${ORSEL_SOURCE_ROOT}/${folder}/area.cmake")
      set(ORSEL_AREA_TARGET ${target})
      include("${ORSEL_SOURCE_ROOT}/${folder}/area.cmake")
    endif()
  endforeach()
endfunction()
