# SPDX-License-Identifier: GPL-3.0-or-later
# Shorter builds: most of a file's compile time goes into Qt's and GoogleTest's
# headers, so they are parsed once per set of compile flags into a
# precompiled header, and every target with the same flags reuses it.
#
# GCC uses a precompiled header only where the macros it depends on are
# defined alike; Qt Test's headers read QT_GUI_LIB and QT_WIDGETS_LIB, so the
# core's tests and the windows' tests have one each. CMake adds -Winvalid-pch,
# which our warnings as errors turn into a failure wherever a target would
# quietly parse the headers again instead.
option(KINETAR_PRECOMPILED_HEADERS "Precompile Qt's and GoogleTest's headers" ON)
if(CMAKE_DISABLE_PRECOMPILE_HEADERS)
  set(KINETAR_PRECOMPILED_HEADERS OFF)
endif()

# What the core's files include most.
set(KINETAR_CORE_PCH
  <QByteArray> <QString> <QStringList> <QObject> <QFile> <QDir> <QFileInfo>
  <algorithm> <array> <cstdint> <functional> <memory> <optional> <string> <vector>)
# The windows': the core's and Qt Widgets'.
set(KINETAR_WIDGETS_PCH ${KINETAR_CORE_PCH}
  <QApplication> <QWidget> <QMainWindow> <QLabel> <QPushButton> <QAction> <QMenu> <QMenuBar>
  <QLineEdit> <QScrollBar> <QTimer> <QPainter> <QStyle>)
# The tests': GoogleTest, Qt Test, and Qt's strings printed as text in
# failures (support/QtPrinting.h, which the tests' executables include first).
set(KINETAR_TEST_PCH
  <gtest/gtest.h> <QTest> <QTemporaryDir> <QElapsedTimer>
  ${PROJECT_SOURCE_DIR}/tests/support/QtPrinting.h)

# kinetar_precompile(TARGET HEADERS...): TARGET's files start from HEADERS
# precompiled.
function(kinetar_precompile target)
  if(KINETAR_PRECOMPILED_HEADERS)
    target_precompile_headers(${target} PRIVATE ${ARGN})
  endif()
endfunction()

# kinetar_reuse_precompiled(TARGET FROM): TARGET, compiled with the same
# flags and Qt modules as FROM, reuses FROM's precompiled header.
function(kinetar_reuse_precompiled target from)
  if(KINETAR_PRECOMPILED_HEADERS)
    target_precompile_headers(${target} REUSE_FROM ${from})
  endif()
endfunction()

# A unity build (the sanitizer build's CMAKE_UNITY_BUILD) compiles a target's
# files a few at a time as one, so names of a file's own (anonymous namespace,
# static) must differ between the files of a target. These define a name
# another file of theirs defines too, and are compiled on their own.
set_source_files_properties(ui/playback/Unit4.cpp ui/filedialogs/FileListBox.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
# GCC takes a file included into a unity file for a header, and warns of
# types of its anonymous namespace used as bases (-Wsubobject-linkage): the
# test fixtures. In a unity file they are still the file's own.
if(CMAKE_UNITY_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  target_compile_options(kinetar_warnings INTERFACE -Wno-subobject-linkage)
endif()

# Linking: dozens of test executables each take in Qt and the program's
# static libraries with their debug info, and GNU ld spends seconds on each;
# lld (Debian lld) does the same work in a fraction of that. Used where the
# compiler can link with it, GNU ld otherwise.
option(KINETAR_LLD "Link with lld where it is installed" ON)
if(KINETAR_LLD AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  include(CheckLinkerFlag)
  check_linker_flag(CXX -fuse-ld=lld KINETAR_HAS_LLD)
  if(KINETAR_HAS_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()
