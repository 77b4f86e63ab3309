# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package, made by `cmake --build <folder> --target package`
# (./kinetar.sh package). It holds exactly what `cmake --install` installs.
# Inside another project, packaging is that project's business.
if(NOT PROJECT_IS_TOP_LEVEL)
  return()
endif()

set(KINETAR_MAINTAINER "The Kinetar developers <kinetar@users.noreply.github.com>" CACHE STRING
  "The Debian package's maintainer, \"Name <e-mail>\"")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kinetar)
set(CPACK_PACKAGE_VENDOR "The Kinetar developers")
set(CPACK_PACKAGE_CONTACT "${KINETAR_MAINTAINER}")
set(CPACK_PACKAGE_HOMEPAGE_URL "${KINETAR_HOMEPAGE}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "editor and player for the motion sequences of an eight-servo robot")
set(CPACK_PACKAGE_DESCRIPTION
  "Kinetar sets the eight servo positions and a trim of a small robot with\n"
  "sliders, records them as numbered steps with a step time, and plays the\n"
  "sequence back with linear moves between the steps. The robot on the serial\n"
  "line follows the sliders live and the sequence while it plays. Sequences are\n"
  "kept in .seq files. The user interface is Polish.\n"
  "\n"
  "The package also holds kinetar-robosim, a simulated robot on a\n"
  "pseudo-terminal for trying the program without one.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGE_DIRECTORY "${PROJECT_BINARY_DIR}/packages")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT) # kinetar_<version>_<arch>.deb
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${KINETAR_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the binaries link, as dpkg-shlibdeps finds them (needs dpkg-dev),
# and Qt's Polish texts for its own dialogs and menus.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# GStreamer's plugins decode the songs for Qt Multimedia (WAV and Ogg Vorbis
# in -base, FLAC and MP3 in -good); no library links them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-translations-l10n, gstreamer1.0-plugins-base, gstreamer1.0-plugins-good")
# The windows are laid out for Liberation Sans; without it a fallback font is used.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS fonts-liberation2)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
