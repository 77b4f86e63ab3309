# SPDX-License-Identifier: GPL-3.0-or-later
# The layers of the program point one way:
#   model <- link, playback, audio <- editor <- ui <- app
# Each folder may include its own headers and those of the layers below it.
# Inside ui/, each feature's folder may use its own headers, the shared ones
# and the core; only the main window, which opens the others, and the
# program's assembly of windows (ui/ProgramWindows.h) reach into features.
# Run as: cmake -DSOURCE_DIR=<repository> -P CheckLayers.cmake
cmake_minimum_required(VERSION 3.25)

set(allowed_model "model")
set(allowed_link "model;link")
set(allowed_playback "model;playback")
set(allowed_audio "model;audio")
set(allowed_editor "model;link;playback;audio;editor")

set(failures "")
foreach(layer model link playback audio editor)
  file(GLOB sources RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/${layer}/*.h" "${SOURCE_DIR}/${layer}/*.cpp")
  foreach(source IN LISTS sources)
    file(STRINGS "${SOURCE_DIR}/${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]+\"[^\"]+/")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]+\"([^\"/]+)/.*" "\\1" folder "${line}")
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]+\"([^\"]+)\".*" "\\1" header "${line}")
      if(NOT folder IN_LIST allowed_${layer})
        list(APPEND failures "${source} includes ${header}")
      endif()
    endforeach()
  endforeach()
endforeach()

set(ui_features about filedialogs mainwindow playback profile recovery sequenceview shared)
file(GLOB loose RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/ui/*.cpp")
foreach(source IN LISTS loose)
  list(APPEND failures "${source} lies outside a feature's folder")
endforeach()
foreach(feature IN LISTS ui_features)
  file(GLOB sources RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/ui/${feature}/*.h" "${SOURCE_DIR}/ui/${feature}/*.cpp")
  foreach(source IN LISTS sources)
    file(STRINGS "${SOURCE_DIR}/${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]+\"ui/")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]+\"([^\"]+)\".*" "\\1" header "${line}")
      string(REGEX MATCH "^ui/([^/]+)/" _ "${header}")
      set(used "${CMAKE_MATCH_1}")
      if(feature STREQUAL "mainwindow" AND header STREQUAL "ui/ProgramWindows.h")
        continue()
      elseif(NOT used OR NOT used IN_LIST ui_features)
        list(APPEND failures "${source} includes ${header}, which is in no feature's folder")
      elseif(NOT used STREQUAL feature AND NOT used STREQUAL "shared" AND NOT feature STREQUAL "mainwindow")
        list(APPEND failures "${source} includes ${header} of another feature")
      endif()
    endforeach()
  endforeach()
endforeach()

if(failures)
  list(JOIN failures "\n  " report)
  message(FATAL_ERROR "Includes that point up a layer:\n  ${report}")
endif()
message(STATUS "Every include points down a layer")
