# The copy from the key press to a ready clipboard: rendering the selection, then the hand-off.
glimmerly_benchmark(copy_bench SOURCES CopyBench.cpp DEPS editor Qt6::Gui)
