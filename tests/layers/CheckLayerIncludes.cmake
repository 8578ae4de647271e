cmake_minimum_required(VERSION 3.22)
# cmake -DSOURCE_DIR=<tree> -DLAYERS_FILE=<file> -DTABLE_FILE=<markdown>
#       [-DUNBUILT_LAYERS=<folders>] -P CheckLayerIncludes.cmake
#
# Fails when a folder of SOURCE_DIR/src includes a header of a folder it may
# not use, or when the table of TABLE_FILE and the libraries of the build
# (LAYERS_FILE, written at configure time) disagree on what a folder may
# use. Both are read as written: the table's rows for the libraries are
#   | `folder/` | `zolta_folder` | `used`, `used` ... |
# with "—" for a folder that uses none.

include(${LAYERS_FILE}) # ZOLTA_LAYERS and ZOLTA_LAYER_USES_<folder>
set(problems "")

# The table against the build.
file(STRINGS ${TABLE_FILE} rows ENCODING UTF-8 REGEX "^\\| *`[a-z]+/` *\\| *`zolta_[a-z]+`")
set(documented "")
foreach(row IN LISTS rows)
  if(NOT row MATCHES "^\\| *`([a-z]+)/` *\\| *`zolta_([a-z]+)` *\\|([^|]*)\\|")
    continue()
  endif()
  set(folder ${CMAKE_MATCH_1})
  set(library ${CMAKE_MATCH_2})
  set(cell "${CMAKE_MATCH_3}")
  list(APPEND documented ${folder})
  if(folder IN_LIST UNBUILT_LAYERS)
    continue() # not built in this configuration: nothing to compare with
  endif()
  if(NOT folder STREQUAL library)
    string(APPEND problems "table: `${folder}/` is built as zolta_${folder}, not zolta_${library}\n")
  endif()
  string(REGEX MATCHALL "`[a-z]+`" used "${cell}")
  string(REPLACE "`" "" used "${used}")
  set(built "${ZOLTA_LAYER_USES_${folder}}")
  list(SORT used)
  list(SORT built)
  if(NOT folder IN_LIST ZOLTA_LAYERS)
    string(APPEND problems "table: `${folder}/` is no library of the build\n")
  elseif(NOT "${used}" STREQUAL "${built}")
    string(APPEND problems "table: `${folder}/` may use [${used}] there, the build links [${built}]\n")
  endif()
endforeach()
foreach(folder IN LISTS ZOLTA_LAYERS)
  if(NOT folder IN_LIST documented)
    string(APPEND problems "table: no row for `${folder}/`\n")
  endif()
endforeach()

# Every include of every library's folder against the build's rule.
foreach(folder IN LISTS ZOLTA_LAYERS)
  if(NOT IS_DIRECTORY ${SOURCE_DIR}/src/${folder})
    continue()
  endif()
  file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR}/src ${SOURCE_DIR}/src/${folder}/*.h ${SOURCE_DIR}/src/${folder}/*.cpp)
  list(SORT files)
  foreach(file IN LISTS files)
    file(STRINGS ${SOURCE_DIR}/src/${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
    foreach(line IN LISTS includes)
      string(STRIP "${line}" line)
      if(line MATCHES "\\.\\./")
        string(APPEND problems "src/${file}: ${line} climbs out of its folder\n")
      elseif(line MATCHES "include[ \t]*[\"<]([A-Za-z0-9_]+)/")
        set(target ${CMAKE_MATCH_1})
        if(IS_DIRECTORY ${SOURCE_DIR}/src/${target} AND NOT target STREQUAL folder
           AND NOT target IN_LIST ZOLTA_LAYER_USES_${folder})
          string(APPEND problems "src/${file}: ${line}, but ${folder}/ may not use ${target}/\n")
        endif()
      endif()
    endforeach()
  endforeach()
endforeach()

if(problems)
  # One line each, as written (an error message would be re-wrapped).
  message("${problems}")
  message(FATAL_ERROR "Folders reach past what they may use (above)")
endif()
message(STATUS "Every folder includes only what it may use")
