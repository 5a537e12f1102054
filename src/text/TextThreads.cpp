#include "text/TextThreads.h"

#include <climits>
#include <cstdlib>

#include <unistd.h>

namespace TextThreads {

void limitToOneThread(char** argv) {
    static constexpr const char* limit = "OMP_THREAD_LIMIT";
    if (std::getenv(limit)) return;
    // The program's own file, not /proc/self/exe: the process takes its name from the file it
    // starts (what ps, pgrep and the window system's application id see).
    char program[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", program, sizeof program - 1);
    if (length <= 0) return;
    program[length] = '\0';
    if (setenv(limit, "1", 1) != 0) return;
    execv(program, argv);
    // Without a new start the reading is only slower where processors are few.
    unsetenv(limit);
}

}  // namespace TextThreads
