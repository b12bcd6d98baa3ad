// Sends one line to a Unix socket and waits for the first line of the answer: a client of mpv's
// JSON IPC that starts in a millisecond or two, so that a timing that includes its start
// measures the player rather than the client (a Python client takes 30-110 ms to start here).
// Usage: ipc_line SOCKET LINE
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: ipc_line SOCKET LINE\n");
        return 2;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (std::strlen(argv[1]) >= sizeof address.sun_path) {
        std::fprintf(stderr, "ipc_line: socket path too long\n");
        return 2;
    }
    std::strcpy(address.sun_path, argv[1]);
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        std::perror("ipc_line");
        return 1;
    }
    const std::string line = std::string(argv[2]) + "\n";
    if (write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
        std::perror("ipc_line");
        return 1;
    }
    char c = 0;
    while (read(fd, &c, 1) == 1 && c != '\n') {
    }
    close(fd);
    return 0;
}
