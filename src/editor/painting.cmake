# The annotation model, its painting and the editor's drawing pieces.
target_sources(editor PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/Annotation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AnnotationPainter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EditorDrawing.cpp)
