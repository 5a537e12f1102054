# The capture alert, on a display that cannot be captured.
include(${CMAKE_CURRENT_LIST_DIR}/support/e2e.cmake)
glimmerly_e2e_test(alert_e2e SOURCES ${CMAKE_CURRENT_LIST_DIR}/AlertTest.cpp)
