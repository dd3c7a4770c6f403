# The layer check: the folders of src/ depend one way, from the top down.
#
#   cmake -DLAYER_ROOT=<folder holding src/> -P cmake/CheckLayers.cmake
#
# Reads every #include "folder/..." line of src/ and fails (naming each file and line) when
#   - a folder includes a header of a higher folder that is not one of the seam headers;
#   - two folders include each other (other than through the seam headers);
#   - a seam header includes a header of the program other than another seam header, so that
#     a lower folder taking the seam would take a higher folder with it;
#   - a folder of src/ has no place in the order.
# Includes without a folder (the same folder) and of the standard library are not looked at.

if(NOT LAYER_ROOT)
  message(FATAL_ERROR "layers: give -DLAYER_ROOT=<folder holding src/>")
endif()

# The folders from the top layer down: a folder may include the folders after it.
set(LAYERS app ui engine identification dialogue session serial platform)

# The one way up: the interfaces of the four seams, and the registry that hands them out
# (it only names the four; the serial classes reach the clock, the device factory and the
# user interface through it).
set(SEAM_HEADERS
  ui/CUserInterface.h
  serial/CCommDevice.h
  platform/CClock.h
  platform/CPlatformServices.h
  session/CRuntime.h)

get_filename_component(LAYER_ROOT "${LAYER_ROOT}" ABSOLUTE)
set(root "${LAYER_ROOT}/src")

# The first folder of a path below src/ and its place in LAYERS (-1: none).
function(layer_of path outFolder outRank)
  string(REGEX MATCH "^[^/]+" folder "${path}")
  list(FIND LAYERS "${folder}" rank)
  set(${outFolder} "${folder}" PARENT_SCOPE)
  set(${outRank} ${rank} PARENT_SCOPE)
endfunction()
file(GLOB_RECURSE files RELATIVE "${root}" "${root}/*.h" "${root}/*.cpp")

set(problems "")
set(edges "")
foreach(file IN LISTS files)
  if(NOT file MATCHES "/")
    continue()
  endif()
  layer_of("${file}" folder folderRank)
  if(folderRank EQUAL -1)
    list(APPEND problems "src/${file}: folder ${folder} has no place in the layer order")
    continue()
  endif()
  list(FIND SEAM_HEADERS "${file}" fileIsSeam)

  file(STRINGS "${root}/${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*$" "\\1" header "${line}")
    if(NOT header MATCHES "/")
      # The same folder: a seam header's neighbour is still taken by every folder below.
      if(fileIsSeam EQUAL -1)
        continue()
      endif()
      set(header "${folder}/${header}")
    endif()
    layer_of("${header}" target targetRank)
    if(targetRank EQUAL -1)
      continue()
    endif()
    list(FIND SEAM_HEADERS "${header}" headerIsSeam)
    if(NOT fileIsSeam EQUAL -1 AND headerIsSeam EQUAL -1)
      list(APPEND problems "src/${file}: a seam header includes ${header}")
    endif()
    if(target STREQUAL folder OR NOT headerIsSeam EQUAL -1)
      continue()
    endif()
    if(targetRank LESS folderRank)
      list(APPEND problems "src/${file}: includes ${header} (${target} is above ${folder})")
    endif()
    list(APPEND edges "${folder}>${target}")
  endforeach()
endforeach()

list(REMOVE_DUPLICATES edges)
foreach(edge IN LISTS edges)
  string(REPLACE ">" ";" pair "${edge}")
  list(GET pair 0 from)
  list(GET pair 1 to)
  list(FIND edges "${to}>${from}" back)
  if(NOT back EQUAL -1 AND from STRLESS to)
    list(APPEND problems "${from} and ${to} include each other")
  endif()
endforeach()

string(REPLACE ";" " > " order "${LAYERS}")
if(problems)
  list(LENGTH problems count)
  foreach(problem IN LISTS problems)
    message("layers: ${problem}")
  endforeach()
  message(FATAL_ERROR "layers: ${count} place(s) against the order ${order}")
endif()
message("layers: src/ depends one way (${order})")
