# The editor's repaints at 4K and 5K: full, and one step of dragging, moving and drawing.
glimmerly_benchmark(editor_bench SOURCES EditorBench.cpp DEPS editor capture Qt6::Widgets)
