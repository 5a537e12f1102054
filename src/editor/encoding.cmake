# Image encoders and the clipboard's image data for the editor's export; no dependency on the editor.
glimmerly_library(encoding
  SOURCES
    export/BandPool.cpp
    export/Checksums.cpp
    export/ClipboardImage.cpp
    export/PackBits.cpp
    export/PngEncoder.cpp
    export/PngFilter.cpp
    export/RowSource.cpp
    export/TiffDirectory.cpp
    export/TiffEncoder.cpp
  DEPS Qt6::Gui PkgConfig::ISAL)
# The per-byte loops (filters, sample packing, the opacity scan) need the vectoriser's full cost
# model, which -O2 does not use.
target_compile_options(encoding PRIVATE $<$<NOT:$<CONFIG:Debug>>:-O3>)
