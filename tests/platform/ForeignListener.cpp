// Not a test: another user's program listening at a socket path and saying "ok" to everything,
// which also holds the lock file beside it, and never lets go. Says "r" on its standard output once
// it listens. Usage: foreign_listener SOCKET
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc != 2 || std::strlen(argv[1]) >= sizeof(sockaddr_un::sun_path)) return 2;
    const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, argv[1]);
    if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener, 4) != 0)
        return 1;
    char lockPath[sizeof address.sun_path + 8];
    std::strcpy(lockPath, argv[1]);
    std::strcat(lockPath, ".lock");
    const int lock = open(lockPath, O_RDWR | O_CREAT, 0666);
    if (lock < 0 || flock(lock, LOCK_EX) != 0) return 1;
    if (write(STDOUT_FILENO, "r", 1) != 1) return 1;
    for (;;) {
        const int peer = accept(listener, nullptr, nullptr);
        char buffer[64];
        if (read(peer, buffer, sizeof buffer) > 0 && write(peer, "ok\n", 3) != 3) return 1;
        close(peer);
    }
}
