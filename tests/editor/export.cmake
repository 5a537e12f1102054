# Keys and wheel, the text tool's field, and export.
glimmerly_test(editor_export_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/EditorCommandsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ExportTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/KeyMapTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TextFieldTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WidthPreviewTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ExportFileTest.cpp
  DEPS editor capture applog Qt6::Test)
