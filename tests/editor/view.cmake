# The editor view: selection geometry, the drag state machine, strokes and undo, the drawing pass.
glimmerly_test(editor_view_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/SelectionGeometryTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/StrokeGeometryTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OverlayViewTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/StrokesTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DrawingPassTest.cpp
  DEPS editor capture Qt6::Test)
