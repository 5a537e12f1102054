#include "text/TextThreads.h"

#include <cstdlib>

#include <unistd.h>

namespace TextThreads {

void limitToOneThread(char** argv) {
    static constexpr const char* limit = "OMP_THREAD_LIMIT";
    if (std::getenv(limit)) return;
    if (setenv(limit, "1", 1) != 0) return;
    execv("/proc/self/exe", argv);
    // Without a new start the reading is only slower where processors are few.
    unsetenv(limit);
}

}  // namespace TextThreads
