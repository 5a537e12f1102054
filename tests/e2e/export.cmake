# Copy, save and a refused save under Xvfb: at scale 1 and 2 without a window manager, and under
# openbox (which stacks and focuses the dialogs differently).
include(${CMAKE_CURRENT_LIST_DIR}/support/e2e.cmake)
foreach(variant "export_e2e;1;0" "export_e2e_scale2;2;0" "export_e2e_openbox;1;1")
  list(GET variant 0 name)
  list(GET variant 1 scale)
  list(GET variant 2 wm)
  glimmerly_e2e_test(${name}
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/ExportE2ETest.cpp
    DEFINITIONS GLIMMERLY_E2E_SCALE=${scale} GLIMMERLY_E2E_WINDOW_MANAGER=${wm})
endforeach()
