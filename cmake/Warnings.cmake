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
