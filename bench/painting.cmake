# The editor's painting pieces at 4K and 5K.
glimmerly_benchmark(painting_bench SOURCES PaintingBench.cpp DEPS editor Qt6::Widgets)
