cmake_minimum_required(VERSION 3.25)
# Runs smoke.txt in the game's window under Xvfb with Mesa's software GL, then checks that every
# picture has content and that Chinese labels were drawn where the layout puts them.
# In: TOYHUNT, CHECK, SCRIPT, OUT (picture folder, kept as CI artifacts), WORK (scratch), EMULATOR
# (empty unless cross-built).
# Only this run's own pictures go: other smoke runs keep theirs in folders under OUT.
file(GLOB old_pictures ${OUT}/*.png)
file(REMOVE_RECURSE ${WORK} ${old_pictures})
file(MAKE_DIRECTORY ${OUT} ${WORK})
file(READ ${SCRIPT} text)
string(REPLACE "@OUT@" "${OUT}" text "${text}")
file(WRITE ${WORK}/smoke.txt "${text}")
set(ENV{LIBGL_ALWAYS_SOFTWARE} 1)
set(ENV{ALSOFT_DRIVERS} null)
execute_process(COMMAND xvfb-run -a -s "-screen 0 1920x1080x24" ${EMULATOR} ${TOYHUNT} --data-dir ${WORK}/data
                        --seed 1 --script ${WORK}/smoke.txt
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the windowed run failed with exit code ${rc}")
endif()
# picture [scene label-path ...]
set(checks
    "1_splash.png Start /Canvas/Splash/Logo/Title"
    "2_privacy_panel.png Start /Canvas/Splash/PrivacyPanel/Notice"
    "3_consent.png Policy /Canvas/Consent/Notice /Canvas/Consent/AgreeButton/Label"
    "4_menu.png Menu /Canvas/Home/Title /Canvas/Home/StartButton/Label"
    "4_menu_4x3.png Menu /Canvas/Home/Title /Canvas/Home/StartButton/Label"
    "4_menu_21x9.png Menu /Canvas/Home/Title /Canvas/Home/StartButton/Label"
    "4_menu_quit.png Menu /Canvas/QuitConfirm/Heading /Canvas/QuitConfirm/QuitButton/Label"
    "5_level.png 1 /Canvas/HUD/Objective/ObjectiveText"
    "5_level_4x3.png 1 /Canvas/HUD/Objective/ObjectiveText"
    "5_level_21x9.png 1 /Canvas/HUD/Objective/ObjectiveText"
    "5_pause.png 1 /Canvas/HUD/PanelTip/Heading /Canvas/HUD/PanelTip/ResumeButton/Label"
    "5_pause_4x3.png 1 /Canvas/HUD/PanelTip/Heading /Canvas/HUD/PanelTip/ResumeButton/Label"
    "6_level_walked.png"
    "7_toy_picked.png 1 /Canvas/HUD/Objective/ObjectiveText"
    "8_caught.png 1 /Canvas/HUD/LosePanel/RetryButton/Label /Canvas/HUD/LosePanel/Heading"
    "8_caught_4x3.png 1 /Canvas/HUD/LosePanel/Heading"
    "9_win.png 1 /Canvas/HUD/WinPanel/NextButton/Label /Canvas/HUD/WinPanel/Heading"
    "9_win_4x3.png 1 /Canvas/HUD/WinPanel/NextButton/Label"
    "9_win_21x9.png 1 /Canvas/HUD/WinPanel/NextButton/Label")
# Another script may bring its own list, a picture and its arguments a line (CHECKS).
if(DEFINED CHECKS)
  file(STRINGS ${CHECKS} checks ENCODING UTF-8)
endif()
foreach(check ${checks})
  separate_arguments(args UNIX_COMMAND "${check}")
  list(POP_FRONT args picture)
  execute_process(COMMAND ${EMULATOR} ${CHECK} ${OUT}/${picture} ${args} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${picture}: check failed")
  endif()
endforeach()
