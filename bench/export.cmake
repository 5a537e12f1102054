# The copy's encoding path: PNG (ours beside Qt's), TIFF, and the clipboard hand-off.
glimmerly_benchmark(export_bench SOURCES ExportBench.cpp DEPS encoding Qt6::Gui)
