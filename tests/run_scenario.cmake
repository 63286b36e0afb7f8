cmake_minimum_required(VERSION 3.25)
# Runs one scenario script through the driver with a fresh data folder. Options after "# args:" on
# the script's first line, then those in EXTRA, are passed to the driver; @FIXTURES@ names
# tests/fixtures. WINDOW sets a window size first. EMULATOR, when set, runs a cross-built game.
cmake_minimum_required(VERSION 3.25)  # new policies: "@FIXTURES@" stays literal text
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(STRINGS ${SCRIPT} first_line LIMIT_COUNT 1)
set(extra_args)
if(first_line MATCHES "^# args:(.*)$")
  string(STRIP "${CMAKE_MATCH_1}" args_text)
  string(REPLACE [=[@FIXTURES@]=] "${FIXTURES}" args_text "${args_text}")
  separate_arguments(extra_args UNIX_COMMAND "${args_text}")
endif()
# EXTRA: more driver options from the test's definition (a setting).
if(EXTRA)
  separate_arguments(more UNIX_COMMAND "${EXTRA}")
  list(APPEND extra_args ${more})
endif()
# WINDOW (WxH): the script runs in a window of that size, set before its first line. The window
# command takes the place of the first line when that is a comment, so line numbers stay.
if(WINDOW)
  string(REPLACE "x" " " size "${WINDOW}")
  file(READ ${SCRIPT} text)
  if(text MATCHES "^#")
    string(REGEX REPLACE "^#[^\n]*" "window ${size}" text "${text}")
  else()
    set(text "window ${size}\n${text}")
  endif()
  set(SCRIPT ${WORK}/script.txt)
  file(WRITE ${SCRIPT} "${text}")
endif()
execute_process(COMMAND ${EMULATOR} ${TOYHUNT} --headless --data-dir ${WORK} ${extra_args} --script ${SCRIPT}
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "scenario failed with exit code ${rc}")
endif()
