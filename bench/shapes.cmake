glimmerly_benchmark(shapes_bench SOURCES ShapesBench.cpp DEPS shapes)
