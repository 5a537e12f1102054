# Project-wide compiler flags: warnings for our own code, optional -Werror and sanitizers.
add_library(glimmerly_flags INTERFACE)
target_compile_options(glimmerly_flags INTERFACE -Wall -Wextra -Wpedantic -Wshadow=local
                       -Wnon-virtual-dtor)
if(GLIMMERLY_WERROR)
  target_compile_options(glimmerly_flags INTERFACE -Werror)
endif()
if(GLIMMERLY_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# glimmerly_library(name SOURCES... [DEPS ...]) makes one static library of the project.
function(glimmerly_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE glimmerly_flags)
endfunction()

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
                       ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
                       ENVIRONMENT_MODIFICATION "GLIMMERLY_DATA=set:${PROJECT_SOURCE_DIR}/../shared/data")
endfunction()
