# One static library per folder of src/, each linking only the folders it
# may use (ARCHITECTURE.md has the table). Headers are included as
# "folder/Name.h"; each folder is reached through an include root of its
# own that holds only that folder, so a library finds the headers of the
# folders it links and no others: an include that reaches a folder it may
# not use fails to build.

# zolta_include_root(<target> <PUBLIC|PRIVATE> <folder>): lets target (and,
# PUBLIC, whoever links it) include "<folder>/Name.h" from src/<folder>.
function(zolta_include_root target scope folder)
  set(root ${PROJECT_BINARY_DIR}/include-roots/${folder})
  if(NOT EXISTS ${root}/${folder})
    file(MAKE_DIRECTORY ${root})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${folder} ${root}/${folder} SYMBOLIC)
  endif()
  target_include_directories(${target} ${scope} ${root})
endfunction()

# zolta_layer(<folder> [USES <folder>...] [WX <wx target>]): the static
# library zolta_<folder> (alias zolta::<folder>) of src/<folder>, linking the
# libraries of the folders it USES. USES lists every folder the code may
# include, those reached through another one as well, exactly as the table
# shows them. The folder's CMakeLists.txt adds the sources. wxWidgets is
# private to each, its base library unless WX names another selection: the
# GUI includes the same headers with its own flags.
function(zolta_layer folder)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "WX" "USES")
  if(NOT arg_WX)
    set(arg_WX zolta::wxbase)
  endif()
  set(target zolta_${folder})
  add_library(${target} STATIC)
  add_library(zolta::${folder} ALIAS ${target})
  zolta_include_root(${target} PUBLIC ${folder})
  foreach(used IN LISTS arg_USES)
    target_link_libraries(${target} PUBLIC zolta_${used})
  endforeach()
  target_link_libraries(${target} PRIVATE ${arg_WX})
  set_property(GLOBAL APPEND PROPERTY ZOLTA_LAYERS ${folder})
  set_property(GLOBAL PROPERTY ZOLTA_LAYER_USES_${folder} "${arg_USES}")
endfunction()
