# The windowed client: SDL2 + OpenGL 3 + Dear ImGui, with embedded assets.
pkg_check_modules(IMGUI REQUIRED IMPORTED_TARGET imgui)
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)
find_package(OpenGL REQUIRED)

# The window shell, and the accessibility adapters that publish its tree to
# screen readers: AT-SPI (src/atspi) on Linux, UI Automation (src/uia) on
# Windows.
file(GLOB_RECURSE _main_sources CONFIGURE_DEPENDS
  ${CMAKE_CURRENT_SOURCE_DIR}/src/main/*.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/src/atspi/*.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/src/uia/*.cpp)
set(_shell_sources "")
foreach(f ${_main_sources})
  if(f MATCHES "/main\\.cpp$")
    continue()
  endif()
  if(f MATCHES "_win\\.cpp$" AND NOT WIN32)
    continue()
  endif()
  if(f MATCHES "_linux\\.cpp$" AND WIN32)
    continue()
  endif()
  list(APPEND _shell_sources ${f})
endforeach()

include(OrluneAssets)
add_library(orlune_gui STATIC ${ORLUNE_GUI_SOURCES} ${_shell_sources})
target_link_libraries(orlune_gui PUBLIC orlune_core orlune_assets PkgConfig::IMGUI PkgConfig::STB OpenGL::GL)
# The accessibility tree goes to AT-SPI through ATK and atk-bridge; the X
# key events go to the screen reader through it too.
if(NOT WIN32)
  pkg_check_modules(ATSPI REQUIRED IMPORTED_TARGET atk atk-bridge-2.0 glib-2.0 gobject-2.0 x11)
  target_link_libraries(orlune_gui PUBLIC PkgConfig::ATSPI)
endif()

add_executable(orlune ${CMAKE_CURRENT_SOURCE_DIR}/src/main/main.cpp)
target_link_libraries(orlune PRIVATE orlune_gui)

# Windows: GUI subsystem, icon, version information, manifest.
if(WIN32)
  include(OrluneWindows)
endif()
