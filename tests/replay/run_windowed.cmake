cmake_minimum_required(VERSION 3.25)
# A windowed session under Xvfb, driven by windowed.txt and recorded, then replayed headless: the
# recording's own expectations (scenes, store, the player's place) must hold. Then a free windowed
# run with real frame times, recorded and replayed the same way.
# In: TOYHUNT, SCRIPT, WORK (scratch), EMULATOR (empty unless cross-built).
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(ENV{LIBGL_ALWAYS_SOFTWARE} 1)
set(ENV{ALSOFT_DRIVERS} null)

function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${what} failed with exit code ${rc}")
  endif()
endfunction()

function(expect_in file text)
  file(READ ${file} content)
  string(FIND "${content}" "${text}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${file} has no \"${text}\"")
  endif()
endfunction()

set(xvfb xvfb-run -a -s "-screen 0 1280x720x24")
run("the driven windowed run" ${xvfb} ${EMULATOR} ${TOYHUNT} --data-dir ${WORK}/driven --seed 1
    --record ${WORK}/driven.txt --script ${SCRIPT})
expect_in(${WORK}/driven.txt "# session --seed 1 ")
expect_in(${WORK}/driven.txt "touch down 1 200 200")
expect_in(${WORK}/driven.txt "expect position @FirstPersonController")
run("the headless replay" ${EMULATOR} ${TOYHUNT} --headless --data-dir ${WORK}/driven-replay
    --script ${WORK}/driven.txt)

run("the free windowed run" ${xvfb} ${EMULATOR} ${TOYHUNT} --data-dir ${WORK}/free --frames 90
    --record ${WORK}/free.txt)
expect_in(${WORK}/free.txt "\ndt ")
run("the headless replay of the free run" ${EMULATOR} ${TOYHUNT} --headless --data-dir ${WORK}/free-replay
    --script ${WORK}/free.txt)
