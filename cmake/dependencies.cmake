# The outside libraries. scripts/packages.txt names the Debian packages that provide them.

find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)

pkg_check_modules(cjson REQUIRED IMPORTED_TARGET libcjson)
pkg_check_modules(jpeg REQUIRED IMPORTED_TARGET libjpeg)
pkg_check_modules(sdl2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(sndfile REQUIRED IMPORTED_TARGET sndfile)
pkg_check_modules(xmp REQUIRED IMPORTED_TARGET libxmp)

if(QUILLON_HOST)
    find_package(Qt6 REQUIRED COMPONENTS Widgets WebEngineWidgets)
    find_library(QSCINTILLA_LIBRARY qscintilla2_qt6 REQUIRED)
    pkg_check_modules(fluidsynth REQUIRED IMPORTED_TARGET fluidsynth)
    pkg_check_modules(modplug REQUIRED IMPORTED_TARGET libmodplug)
    pkg_check_modules(pcre2 REQUIRED IMPORTED_TARGET libpcre2-16)
endif()

if(QUILLON_TESTS)
    find_package(GTest REQUIRED)
endif()
