# Every dependency comes from a Debian package: wxWidgets through wx-config,
# the C libraries through pkg-config, the C++ ones through their CMake files.

find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(SNDFILE REQUIRED IMPORTED_TARGET sndfile)
pkg_check_modules(FFTW3F REQUIRED IMPORTED_TARGET fftw3f)
pkg_check_modules(PORTAUDIO REQUIRED IMPORTED_TARGET portaudio-2.0)
# ALSA only to keep its error printing off the terminal.
pkg_check_modules(ALSA REQUIRED IMPORTED_TARGET alsa)
find_package(Boost REQUIRED)
find_package(CLI11 CONFIG REQUIRED)

find_program(WX_CONFIG NAMES wx-config wx-config-gtk3 REQUIRED)

# zolta_wx_target(<name> <wx-config libs>): an imported target for one
# wx-config library selection.
function(zolta_wx_target name libs)
  execute_process(COMMAND ${WX_CONFIG} --cxxflags ${libs}
                  OUTPUT_VARIABLE cflags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND ${WX_CONFIG} --libs ${libs}
                  OUTPUT_VARIABLE lflags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  separate_arguments(cflags UNIX_COMMAND "${cflags}")
  separate_arguments(lflags UNIX_COMMAND "${lflags}")
  set(includes "")
  set(defines "")
  set(options "")
  foreach(flag IN LISTS cflags)
    if(flag MATCHES "^-I(.*)")
      list(APPEND includes "${CMAKE_MATCH_1}")
    elseif(flag MATCHES "^-D(.*)")
      list(APPEND defines "${CMAKE_MATCH_1}")
    else()
      list(APPEND options "${flag}")
    endif()
  endforeach()
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  target_include_directories(${name} SYSTEM INTERFACE ${includes})
  target_compile_definitions(${name} INTERFACE ${defines})
  target_compile_options(${name} INTERFACE ${options})
  target_link_libraries(${name} INTERFACE ${lflags})
endfunction()

zolta_wx_target(zolta::wxbase "base")
# Images and graphics contexts without windows (the drawing library).
zolta_wx_target(zolta::wxcore "core,base")
zolta_wx_target(zolta::wxgui "std,html")
