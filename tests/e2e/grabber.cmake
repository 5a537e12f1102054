# The screen grabber against a real X server (no agent).
include(${CMAKE_CURRENT_LIST_DIR}/support/e2e.cmake)
glimmerly_e2e_test(grabber_e2e SOURCES ${CMAKE_CURRENT_LIST_DIR}/GrabberTest.cpp DEPS platform)
