# The bytes built into the client: its fonts (from Debian's font packages),
# the icon font, the window icon and the welcome screen's texts. Nothing of
# these is read from disk at run time. Each file becomes one generated source
# defining its accessor of src/main/embedded_assets.h, in the orlune_assets
# library.
if(TARGET orlune_assets)
  return()
endif()

set(ORLUNE_DEJAVU_DIR /usr/share/fonts/truetype/dejavu CACHE PATH
    "DejaVu fonts folder (Debian package fonts-dejavu-core)")
set(ORLUNE_SYMBOLA_FONT /usr/share/fonts/truetype/ancient-scripts/Symbola_hint.ttf CACHE FILEPATH
    "Symbola font (Debian package fonts-symbola)")

set(_embedded_dir ${CMAKE_BINARY_DIR}/embedded)
set(_embedded_sources "")

# orlune_embed(<file> <accessor> bytes|text <Debian package or "">)
function(orlune_embed input function kind package)
  if(NOT EXISTS ${input})
    if(package)
      message(FATAL_ERROR "${input} is missing: install the Debian package ${package} (scripts/setup)")
    endif()
    message(FATAL_ERROR "${input} is missing")
  endif()
  set(out ${_embedded_dir}/${function}.cpp)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${input} -DOUTPUT=${out} -DFUNCTION=${function} -DKIND=${kind}
            -P ${PROJECT_SOURCE_DIR}/cmake/EmbedFile.cmake
    DEPENDS ${input} ${PROJECT_SOURCE_DIR}/cmake/EmbedFile.cmake
    COMMENT "Embedding ${input}"
    VERBATIM)
  set(_embedded_sources ${_embedded_sources} ${out} PARENT_SCOPE)
endfunction()

file(MAKE_DIRECTORY ${_embedded_dir})
orlune_embed(${ORLUNE_DEJAVU_DIR}/DejaVuSansMono.ttf dejavu_sans_mono bytes fonts-dejavu-core)
orlune_embed(${ORLUNE_DEJAVU_DIR}/DejaVuSans.ttf dejavu_sans bytes fonts-dejavu-core)
orlune_embed(${ORLUNE_SYMBOLA_FONT} symbola bytes fonts-symbola)
orlune_embed(${PROJECT_SOURCE_DIR}/assets/rpg-awesome.ttf rpg_awesome bytes "")
orlune_embed(${PROJECT_SOURCE_DIR}/assets/orlune-icon.png icon_png bytes "")
orlune_embed(${PROJECT_SOURCE_DIR}/assets/introduction.txt introduction_text text "")
orlune_embed(${PROJECT_SOURCE_DIR}/assets/mentions-legales.txt legal_text text "")

add_library(orlune_assets STATIC ${_embedded_sources})
# One literal per file, each named kData: nothing to share in a batch.
set_target_properties(orlune_assets PROPERTIES ORLUNE_NO_BATCHES ON)
target_include_directories(orlune_assets PUBLIC ${PROJECT_SOURCE_DIR}/src)
