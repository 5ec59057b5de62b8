# Windows parts of orlune.exe: GUI subsystem (no console), the icon made from
# the window icon's PNG, version information and the manifest.
enable_language(RC)
set_target_properties(orlune PROPERTIES WIN32_EXECUTABLE ON)

find_program(ORLUNE_MAGICK NAMES convert magick REQUIRED)
set(ORLUNE_ICON_PNG ${PROJECT_SOURCE_DIR}/assets/orlune-icon.png)
set(ORLUNE_ICO ${CMAKE_CURRENT_BINARY_DIR}/orlune.ico)
set(ORLUNE_MANIFEST ${PROJECT_SOURCE_DIR}/src/main/orlune.manifest)
add_custom_command(OUTPUT ${ORLUNE_ICO}
  COMMAND ${ORLUNE_MAGICK} ${ORLUNE_ICON_PNG} -strip
          -define icon:auto-resize=256,64,48,32,24,16 ${ORLUNE_ICO}
  DEPENDS ${ORLUNE_ICON_PNG}
  COMMENT "Windows icon from ${ORLUNE_ICON_PNG}"
  VERBATIM)
add_custom_target(orlune_ico DEPENDS ${ORLUNE_ICO})

configure_file(${PROJECT_SOURCE_DIR}/src/main/orlune.rc.in ${CMAKE_CURRENT_BINARY_DIR}/orlune.rc @ONLY)
target_sources(orlune PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/orlune.rc)
set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/orlune.rc PROPERTIES
  OBJECT_DEPENDS "${ORLUNE_ICO};${ORLUNE_MANIFEST}")
add_dependencies(orlune orlune_ico)
