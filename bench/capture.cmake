# The capture path against an Xvfb it starts itself (needs the end-to-end support of the tests).
if(TARGET e2esupport)
  glimmerly_benchmark(capture_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/CaptureBench.cpp DEPS e2esupport platform Qt6::Core)
endif()
