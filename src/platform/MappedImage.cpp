#include "platform/MappedImage.h"

#include <sys/mman.h>

#include <cstddef>
#include <utility>

namespace MappedImage {

QImage make(const QSize& size, QImage::Format format, std::function<void()> released) {
    const qsizetype bytesPerLine = qsizetype(size.width()) * 4;
    const std::size_t bytes = std::size_t(bytesPerLine) * std::size_t(size.height());
    if (bytes == 0) return QImage(size, format);
    void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) return QImage(size, format);
    struct Mapping {
        void* memory;
        std::size_t bytes;
        std::function<void()> released;
    };
    return QImage(
        static_cast<uchar*>(memory), size.width(), size.height(), bytesPerLine, format,
        [](void* info) {
            const auto* mapping = static_cast<Mapping*>(info);
            munmap(mapping->memory, mapping->bytes);
            if (mapping->released) mapping->released();
            delete mapping;
        },
        new Mapping{memory, bytes, std::move(released)});
}

}  // namespace MappedImage
