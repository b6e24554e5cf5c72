# Reads the resources back from the built program with the toolchain's windres and compares them
# with what the program must carry: the version resource, the manifest and the icon group.
#   cmake -DPROGRAM=orsel_bim.exe -DWINDRES=x86_64-w64-mingw32-windres -P check_program_resources.cmake
execute_process(COMMAND "${WINDRES}" -i "${PROGRAM}" -J coff -O rc
  OUTPUT_VARIABLE resources ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "windres cannot read ${PROGRAM}: ${errors}")
endif()

set(failures "")
# Adds a failure unless actual is expected; lists are compared item by item, as one text.
function(expect_equal what actual expected)
  if(NOT actual STREQUAL expected)
    string(REPLACE ";" "\n      " actual "${actual}")
    string(REPLACE ";" "\n      " expected "${expected}")
    set(failures "${failures}\n  ${what}:\n    is\n      ${actual}\n    must be\n      ${expected}" PARENT_SCOPE)
  endif()
endfunction()

# The lines of one resource as windres writes it: from its "NAME TYPE" line to its END.
function(resource_block name type out)
  string(REGEX MATCH "\n${name} ${type}[^\n]*\nBEGIN\n.*" rest "${resources}")
  string(FIND "${rest}" "\nEND\n" end)
  if(rest STREQUAL "" OR end LESS 0)
    set(${out} "" PARENT_SCOPE)
  else()
    string(SUBSTRING "${rest}" 0 ${end} block)
    set(${out} "${block}" PARENT_SCOPE)
  endif()
endfunction()

# Version: exactly these strings, in US English with code page 1252 (block 040904e4).
string(REGEX MATCH "\n1 VERSIONINFO\n.*\nEND\n" version "${resources}")
string(REGEX MATCHALL "VALUE \"[A-Za-z]+\", \"[^\"]*\"" values "${version}")
set(expected_values
  [[VALUE "CompanyName", "com.orselbim"]]
  [[VALUE "FileDescription", "orsel_bim"]]
  [[VALUE "FileVersion", "0.1.19+21"]]
  [[VALUE "InternalName", "orsel_bim"]]
  [[VALUE "OriginalFilename", "orsel_bim.exe"]]
  [[VALUE "ProductName", "orsel_bim"]]
  [[VALUE "ProductVersion", "0.1.19+21"]])
expect_equal("version strings" "${values}" "${expected_values}")
string(REGEX MATCHALL "BLOCK \"[0-9a-fA-F]+\"" blocks "${version}")
expect_equal("version string blocks" "${blocks}" [[BLOCK "040904e4"]])
string(REGEX MATCHALL "VALUE \"Translation\"[^\n]*" translations "${version}")
expect_equal("version translations" "${translations}" [[VALUE "Translation", 0x409, 1252]])

# Manifest: as windres quotes it, one text line a quoted line.
resource_block(1 24 manifest_block)
string(REGEX MATCHALL "\n  \"[^\n]*\"" manifest_lines "${manifest_block}")
set(manifest "")
foreach(line IN LISTS manifest_lines)
  string(REGEX REPLACE "^\n  \"(.*)\"$" "\\1" line "${line}")
  string(REPLACE [[""]] [["]] line "${line}")
  string(REPLACE [[\n]] "\n" line "${line}")
  string(APPEND manifest "${line}")
endforeach()
string(REGEX MATCHALL "<requestedExecutionLevel [^>]*>" levels "${manifest}")
expect_equal("manifest execution level" "${levels}" [[<requestedExecutionLevel level="asInvoker" uiAccess="false"/>]])
string(REGEX MATCHALL "<dpiAwareness[^>]*>[^<]*</dpiAwareness>" awareness "${manifest}")
string(REGEX REPLACE "<dpiAwareness[^>]*>" "" awareness "${awareness}")
expect_equal("manifest DPI awareness" "${awareness}" "PerMonitorV2</dpiAwareness>")
# Windows 10 (and 11, which shares its identifier) only.
string(REGEX MATCHALL "<supportedOS Id=\"[^\"]*\"/>" supported "${manifest}")
expect_equal("manifest supported systems" "${supported}" [[<supportedOS Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"/>]])

# Icon 101: one group of seven 32-bit images of 16 to 256 pixels (256 is written as 0).
resource_block(101 14 icon_block)
string(REGEX MATCHALL "\"[\\0-7]+\", [0-9]+, [0-9]+" icons "${icon_block}")
set(expected_icons
  [["\020\020\000\000", 1, 32]]
  [["\030\030\000\000", 1, 32]]
  [["\040\040\000\000", 1, 32]]
  [["\060\060\000\000", 1, 32]]
  [["\100\100\000\000", 1, 32]]
  [["\200\200\000\000", 1, 32]]
  [["\000\000\000\000", 1, 32]])
expect_equal("icon group 101 (size, size, colours, pad, planes, bits)" "${icons}" "${expected_icons}")
string(REGEX MATCHALL "\n[0-9A-Za-z_]+ 14 /. RT_GROUP_ICON" groups "${resources}")
expect_equal("icon groups" "${groups}" "\n101 14 /* RT_GROUP_ICON")

if(failures)
  message(FATAL_ERROR "The resources of ${PROGRAM} differ:${failures}")
endif()
message(STATUS "Version resource, manifest and icon group 101 are as they must be.")
