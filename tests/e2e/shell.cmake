# The agent end to end: without a window manager, under openbox, and at scale 2.
include(${CMAKE_CURRENT_LIST_DIR}/support/e2e.cmake)

foreach(variant "shell_e2e;0;1" "shell_e2e_openbox;1;1" "shell_e2e_scale2;0;2")
  list(GET variant 0 name)
  list(GET variant 1 wm)
  list(GET variant 2 scale)
  glimmerly_e2e_test(${name}
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/ShellTest.cpp
    DEPS settings platform
    DEFINITIONS GLIMMERLY_E2E_WINDOW_MANAGER=${wm} GLIMMERLY_E2E_SCALE=${scale})
endforeach()
