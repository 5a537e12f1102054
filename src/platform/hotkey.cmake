# Screen grabbing, the global hot key and the overlay windows' native needs on X11.
target_sources(platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ScreenGrabber.cpp
  ${CMAKE_CURRENT_LIST_DIR}/X11ScreenGrabber.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OpaquePixels.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ShmPool.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FreedMemory.cpp
  ${CMAKE_CURRENT_LIST_DIR}/X11Connection.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GlobalHotKey.cpp
  ${CMAKE_CURRENT_LIST_DIR}/X11HotKey.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OverlayHost.cpp)
target_link_libraries(platform PUBLIC Qt6::Gui PkgConfig::XCB)
