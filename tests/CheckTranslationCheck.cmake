# SPDX-License-Identifier: GPL-3.0-or-later
# The translations' check finds each planted fault, once, and fails.
# Run as: cmake -DCHECK=<kinetar_translation_check> -DDIR=<tests/translations> -P CheckTranslationCheck.cmake
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND ${CHECK} ${DIR}/planted_en.ts RESULT_VARIABLE status OUTPUT_VARIABLE output)
file(READ ${DIR}/expected.txt expected)
string(REPLACE "PLANTED" "${DIR}/planted_en.ts" expected "${expected}")
if(NOT status EQUAL 1)
  message(FATAL_ERROR "the check ended with ${status}, not 1")
endif()
if(NOT output STREQUAL expected)
  message(FATAL_ERROR "the check reported:\n${output}\nwhere it should report:\n${expected}")
endif()
