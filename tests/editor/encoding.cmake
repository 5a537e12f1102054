glimmerly_test(encoding_test
  SOURCES
    EncodingBandPoolTest.cpp
    EncodingChecksumsTest.cpp
    EncodingPngTest.cpp
    EncodingTiffTest.cpp
    EncodingClipboardTest.cpp
  DEPS encoding Qt6::Gui)

# The X clipboard end to end: a program holding a copy on the virtual display, read back with xclip.
add_executable(encoding_clipboard_server EncodingClipboardServer.cpp)
target_link_libraries(encoding_clipboard_server PRIVATE encoding Qt6::Gui glimmerly_flags)
include(${PROJECT_SOURCE_DIR}/tests/e2e/support/e2e.cmake)
glimmerly_e2e_test(encoding_x11_test SOURCES EncodingXClipboardTest.cpp DEPS encoding Qt6::Gui)
target_compile_definitions(encoding_x11_test PRIVATE
  ENCODING_CLIPBOARD_SERVER="$<TARGET_FILE:encoding_clipboard_server>")
add_dependencies(encoding_x11_test encoding_clipboard_server)
