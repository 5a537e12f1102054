# The capture shortcut's system-wide registration.
target_sources(settings PRIVATE ${CMAKE_CURRENT_LIST_DIR}/HotKey.cpp)
