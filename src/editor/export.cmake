# Keys and wheel, the text tool's field, and export (copy, save, print) with the capture sound.
pkg_check_modules(CANBERRA REQUIRED IMPORTED_TARGET libcanberra)
target_sources(editor PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/EditorCommands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Export.cpp
  ${CMAKE_CURRENT_LIST_DIR}/KeyMap.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WidthPreview.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TextField.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ExportFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CaptureSound.cpp)
target_link_libraries(editor PUBLIC encoding platform Qt6::PrintSupport PRIVATE PkgConfig::CANBERRA)
