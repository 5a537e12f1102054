# How the project's tests are made: unit programs (one CTest test per case, label unit) and
# end-to-end programs (one CTest test per program, label e2e).

# glimmerly_test(name SOURCES... DEPS ... [LABELS ...]) makes one GoogleTest program in build/bin.
function(glimmerly_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} testmain GTest::gtest GTest::gmock glimmerly_flags)
  if(NOT ARG_LABELS)
    set(ARG_LABELS unit)
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
                       PROPERTIES LABELS "${ARG_LABELS}"
                       ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

# glimmerly_e2e_test(name SOURCES ... [DEPS ...] [DEFINITIONS ...]) makes one end-to-end program on
# the shared support of tests/e2e. It runs as ONE CTest test, so that its cases share the program's
# display and agent.
function(glimmerly_e2e_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;DEFINITIONS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE e2esupport ${ARG_DEPS} testmain GTest::gtest glimmerly_flags)
  target_compile_definitions(${name} PRIVATE ${ARG_DEFINITIONS})
  add_dependencies(${name} glimmerly)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES LABELS e2e TIMEOUT 120 SKIP_RETURN_CODE 77
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
