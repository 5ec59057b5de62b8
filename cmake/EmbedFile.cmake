# Turns one file into a C++ source that defines one accessor of
# src/main/embedded_assets.h over the file's bytes, compiled in.
#
#   cmake -DINPUT=<file> -DOUTPUT=<file.cpp> -DFUNCTION=<name> -DKIND=bytes|text
#         -P EmbedFile.cmake
#
# The bytes go in as a string literal of \x escapes: compilers read those far
# faster than a list of numbers. The literal's own terminating zero is not
# part of the asset.
foreach(var INPUT OUTPUT FUNCTION KIND)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "EmbedFile.cmake: ${var} is not set")
  endif()
endforeach()

file(READ "${INPUT}" hex HEX)
# 32 bytes per line, then every byte as \xNN.
string(REPEAT "." 64 line)
string(REGEX REPLACE "(${line})" "\\1\"\n    \"" hex "${hex}")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "\\\\x\\1" literal "${hex}")

if(KIND STREQUAL "bytes")
  set(type "std::span<const unsigned char>")
  set(element "unsigned char")
  set(body "return {kData, sizeof kData - 1};")
elseif(KIND STREQUAL "text")
  set(type "std::string_view")
  set(element "char")
  set(body "return {kData, sizeof kData - 1};")
else()
  message(FATAL_ERROR "EmbedFile.cmake: KIND must be bytes or text, not ${KIND}")
endif()

get_filename_component(name "${INPUT}" NAME)
set(source "// Generated at build time from ${name}; edit the file, not this.
#include \"main/embedded_assets.h\"

namespace orlune::assets {
namespace {

alignas(16) const ${element} kData[] =
    \"${literal}\";

}  // namespace

${type} ${FUNCTION}() { ${body} }

}  // namespace orlune::assets
")

# Leave an unchanged output alone so that nothing recompiles for nothing.
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" previous)
  if(previous STREQUAL source)
    return()
  endif()
endif()
file(WRITE "${OUTPUT}" "${source}")
