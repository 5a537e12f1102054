glimmerly_test(app_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/CommandLineTest.cpp ${CMAKE_CURRENT_LIST_DIR}/InstanceTest.cpp DEPS app Qt6::Test)
