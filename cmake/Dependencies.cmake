# Every dependency comes from Debian packages (see ./setup).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(ZLIB REQUIRED)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
find_package(GTest REQUIRED)
find_package(nlohmann_json REQUIRED)
find_package(benchmark QUIET)

pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
pkg_check_modules(OPENAL REQUIRED IMPORTED_TARGET openal)
pkg_check_modules(PUGIXML REQUIRED IMPORTED_TARGET pugixml)
pkg_check_modules(MINIZIP REQUIRED IMPORTED_TARGET minizip)
pkg_check_modules(VORBIS REQUIRED IMPORTED_TARGET vorbisfile vorbis ogg)
pkg_check_modules(THEORA REQUIRED IMPORTED_TARGET theoradec theoraenc ogg)
pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libavutil libswscale)
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)

# libsquish ships no pkg-config file.
find_library(SQUISH_LIBRARY NAMES squish REQUIRED)
find_path(SQUISH_INCLUDE_DIR squish.h REQUIRED)
add_library(Squish::squish UNKNOWN IMPORTED)
set_target_properties(Squish::squish PROPERTIES
  IMPORTED_LOCATION ${SQUISH_LIBRARY} INTERFACE_INCLUDE_DIRECTORIES ${SQUISH_INCLUDE_DIR})

# stb is header-only; Debian puts it under /usr/include/stb.
find_path(STB_INCLUDE_DIR stb_image.h PATH_SUFFIXES stb REQUIRED)

# libyuv ships no pkg-config file either.
find_library(YUV_LIBRARY NAMES yuv REQUIRED)
find_path(YUV_INCLUDE_DIR libyuv.h REQUIRED)
add_library(Yuv::yuv UNKNOWN IMPORTED)
set_target_properties(Yuv::yuv PROPERTIES
  IMPORTED_LOCATION ${YUV_LIBRARY} INTERFACE_INCLUDE_DIRECTORIES ${YUV_INCLUDE_DIR})
