# Libraries come from the system (Debian packages on Linux, the cross-built
# cache on Windows); nothing is vendored.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(nlohmann_json REQUIRED)
find_package(spdlog REQUIRED)

pkg_check_modules(ZSTD REQUIRED IMPORTED_TARGET libzstd)
pkg_check_modules(RE2 REQUIRED IMPORTED_TARGET re2)
pkg_check_modules(SNDFILE REQUIRED IMPORTED_TARGET sndfile)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)

set(ORLUNE_CORE_LIBS
  nlohmann_json::nlohmann_json spdlog::spdlog
  PkgConfig::ZSTD PkgConfig::RE2 PkgConfig::SNDFILE PkgConfig::SDL2
  Threads::Threads)

if(WIN32)
  list(APPEND ORLUNE_CORE_LIBS winhttp ole32 oleaut32 uuid sapi)
else()
  find_package(Boost 1.74 REQUIRED)
  find_package(OpenSSL REQUIRED)
  pkg_check_modules(SPEECHD REQUIRED IMPORTED_TARGET speech-dispatcher)
  # GDBus follows AT-SPI's screen-reader status; its headers come with
  # GLib's, which Speech Dispatcher's already bring.
  pkg_check_modules(GIO REQUIRED gio-2.0)
  # Braille displays through brltty's BrlAPI (no pkg-config file).
  find_path(BRLAPI_INCLUDE_DIR brlapi.h REQUIRED)
  find_library(BRLAPI_LIBRARY brlapi REQUIRED)
  list(APPEND ORLUNE_CORE_LIBS Boost::boost OpenSSL::SSL OpenSSL::Crypto PkgConfig::SPEECHD ${GIO_LINK_LIBRARIES}
       ${BRLAPI_LIBRARY})
endif()
