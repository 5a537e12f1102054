# The shared support of the end-to-end tests: one Xvfb (with RandR monitors, optionally openbox) and
# one running agent per test program. Included by every tests/e2e/*.cmake that needs it.
include_guard(GLOBAL)

add_library(e2esupport STATIC
  ${CMAKE_CURRENT_LIST_DIR}/XSession.cpp
  ${CMAKE_CURRENT_LIST_DIR}/XSessionEnvironment.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Pattern.cpp)
target_include_directories(e2esupport PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(e2esupport PUBLIC Qt6::Gui PkgConfig::XCB GTest::gtest PRIVATE glimmerly_flags)
target_compile_definitions(e2esupport PRIVATE GLIMMERLY_BIN="$<TARGET_FILE:glimmerly>")
add_dependencies(e2esupport glimmerly)

# glimmerly_e2e_test(name SOURCES ... [DEPS ...] [DEFINITIONS ...]) makes one end-to-end program.
# It runs as ONE CTest test (label e2e), so that its tests share the program's display and agent.
function(glimmerly_e2e_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;DEFINITIONS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE e2esupport ${ARG_DEPS} testmain GTest::gtest glimmerly_flags)
  target_compile_definitions(${name} PRIVATE ${ARG_DEFINITIONS})
  add_dependencies(${name} glimmerly)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES LABELS e2e TIMEOUT 120
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;GLIMMERLY_DATA=${PROJECT_SOURCE_DIR}/../shared/data")
endfunction()
