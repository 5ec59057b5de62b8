# Source files are picked up by folder and by name:
#   *_gui.cpp      drawing code that needs Dear ImGui (client only)
#   *_win.cpp      Windows only
#   *_linux.cpp    Linux only
file(GLOB_RECURSE _all_sources CONFIGURE_DEPENDS
  ${CMAKE_CURRENT_SOURCE_DIR}/src/common/*.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/src/protocol/*.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/src/session/*.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/src/sound/*.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/src/speech/*.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/src/windows_speech/*.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/src/linux_speech/*.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/src/app/*.cpp)

set(ORLUNE_CORE_SOURCES "")
set(ORLUNE_GUI_SOURCES "")
foreach(f ${_all_sources})
  if(f MATCHES "_win\\.cpp$" AND NOT WIN32)
    continue()
  endif()
  if(f MATCHES "_linux\\.cpp$" AND WIN32)
    continue()
  endif()
  if(f MATCHES "_gui\\.cpp$")
    list(APPEND ORLUNE_GUI_SOURCES ${f})
  else()
    list(APPEND ORLUNE_CORE_SOURCES ${f})
  endif()
endforeach()
