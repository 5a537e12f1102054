# The editor under Xvfb: selection, a drawn rectangle and the scrim on a screenshot.
include(${CMAKE_CURRENT_LIST_DIR}/support/e2e.cmake)
glimmerly_e2e_test(editor_e2e_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/EditorE2ETest.cpp)
