/*
 * Finds out whether a window could be shown by making real connections to the display servers, and
 * words the message for when it could not. DisplayAvailable works only from the DisplayEnvironment
 * it is given: it turns the platform list into which of X11 and Wayland may be tried, then asks
 * XServerAnswers and, if that fails, WaylandAnswers. Both end in Connects, which closes its socket
 * again without sending a byte. No result is kept, so a later call probes anew.
 */
#include "platform/forms/DisplayProbe.h"

#include <cerrno>
#include <charconv>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <netdb.h>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace {

// A remote X server that never answers must not keep the program from
// saying so for long.
constexpr int ConnectTimeoutMilliseconds = 3000;

// Closes the socket it holds on every way out.
class Socket {
public:
    explicit Socket(int descriptor) : descriptor_(descriptor) {}
    ~Socket() {
        if (descriptor_ >= 0) {
            ::close(descriptor_);
        }
    }
    // Two holders of one descriptor would close it twice, the second time perhaps hitting a socket
    // opened since.
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int Descriptor() const { return descriptor_; }

private:
    const int descriptor_;
};

// Connects without blocking for longer than the timeout; true when the other
// end accepted.
bool Connects(int family, const sockaddr* address, socklen_t length) {
    const Socket socket(::socket(family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (socket.Descriptor() < 0) {
        return false;
    }
    if (::connect(socket.Descriptor(), address, length) == 0) {
        return true;
    }
    if (errno != EINPROGRESS) {
        return false;
    }
    // A pending connect makes the socket writable once it has ended, well or badly, so a result of
    // 1 only says that it is over; SO_ERROR below tells how. A timeout (0) or a failed poll (-1)
    // counts as no answer.
    pollfd waiting{socket.Descriptor(), POLLOUT, 0};
    if (::poll(&waiting, 1, ConnectTimeoutMilliseconds) != 1) {
        return false;
    }
    int error = 0;
    socklen_t size = sizeof error;
    return ::getsockopt(socket.Descriptor(), SOL_SOCKET, SO_ERROR, &error, &size) == 0 &&
           error == 0;
}

// `abstractName` puts the path in Linux's abstract namespace, where X
// servers listen first.
bool ConnectsToLocal(const std::string& path, bool abstractName) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // An abstract name begins with a NUL byte, which the zeroed address already holds, so the path
    // is copied in behind it.
    const std::size_t offset = abstractName ? 1 : 0;
    if (path.empty() || path.size() + offset >= sizeof address.sun_path) {
        return false;
    }
    std::memcpy(address.sun_path + offset, path.data(), path.size());
    // Only the bytes in use are counted: in an abstract name trailing NULs are significant, and
    // the full structure size would name a different socket.
    const auto length =
        static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size());
    return Connects(AF_UNIX, reinterpret_cast<const sockaddr*>(&address), length);
}

bool ConnectsToHost(const std::string& host, int port) {
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) {
        return false;
    }
    bool connected = false;
    // A host may have several addresses; they are tried in turn until one accepts, each with a
    // timeout of its own.
    for (const addrinfo* entry = found; entry != nullptr && !connected; entry = entry->ai_next) {
        connected = Connects(entry->ai_family, entry->ai_addr, entry->ai_addrlen);
    }
    ::freeaddrinfo(found);
    return connected;
}

// DISPLAY is [host]:number[.screen]; no host (or "unix") is this machine's
// socket, any other host is reached over TCP.
bool XServerAnswers(const std::string& display) {
    // The last colon separates the number, so a host with colons stays whole: "::1:0" gives host
    // "::1" and number 0.
    const std::size_t colon = display.rfind(':');
    if (colon == std::string::npos) {
        return false;
    }
    const std::string host = display.substr(0, colon);
    int number = -1;
    const char* const digits = display.data() + colon + 1;
    const char* const end = display.data() + display.size();
    const auto [stop, error] = std::from_chars(digits, end, number);
    // ":0.1" passes with number 0, its screen left unchecked; ":" and ":0x" are refused.
    if (error != std::errc() || stop == digits || number < 0 || (stop != end && *stop != '.')) {
        return false;
    }
    if (host.empty() || host == "unix") {
        const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
        return ConnectsToLocal(path, true) || ConnectsToLocal(path, false);
    }
    constexpr int FirstXPort = 6000;
    return ConnectsToHost(host, FirstXPort + number);
}

bool WaylandAnswers(const DisplayEnvironment& environment) {
    const std::string& name = environment.Wayland;
    if (name.empty()) {
        return false;
    }
    if (name.front() == '/') {
        return ConnectsToLocal(name, false);
    }
    return !environment.RuntimeDir.empty() &&
           ConnectsToLocal(environment.RuntimeDir + "/" + name, false);
}

std::vector<std::string> PlatformNames(const std::string& list) {
    std::vector<std::string> names;
    std::size_t start = 0;
    // With <=, an empty list or a trailing ';' yields an empty name, which DisplayAvailable skips.
    while (start <= list.size()) {
        std::size_t end = list.find(';', start);
        if (end == std::string::npos) {
            end = list.size();
        }
        // A platform may carry options after a colon.
        const std::string entry = list.substr(start, end - start);
        names.push_back(entry.substr(0, entry.find(':')));
        start = end + 1;
    }
    return names;
}

std::string Variable(const char* name) {
    const char* const value = std::getenv(name);
    return value != nullptr ? value : "";
}

std::string Shown(const std::string& value) {
    return value.empty() ? "unset" : "'" + value + "'";
}

} // namespace

DisplayEnvironment DisplayEnvironment::OfProcess() {
    // The order must follow the fields' declaration; all four are strings, so a swap would still
    // compile.
    return {Variable("QT_QPA_PLATFORM"), Variable("DISPLAY"), Variable("WAYLAND_DISPLAY"),
            Variable("XDG_RUNTIME_DIR")};
}

bool DisplayAvailable(const DisplayEnvironment& environment) {
    bool x = environment.Platform.empty();
    bool wayland = environment.Platform.empty();
    for (const std::string& name : PlatformNames(environment.Platform)) {
        if (name == "xcb") {
            x = true;
        } else if (name.starts_with("wayland")) {
            wayland = true;
        } else if (!name.empty()) {
            // Returns before any connection is made, so "xcb;offscreen" is true even with no
            // server running.
            return true;
        }
    }
    return (x && !environment.X.empty() && XServerAnswers(environment.X)) ||
           (wayland && WaylandAnswers(environment));
}

std::string NoDisplayMessage(const DisplayEnvironment& environment, std::string_view program) {
    return std::string(program) + ": no display to open the window on (DISPLAY " +
           Shown(environment.X) + ", WAYLAND_DISPLAY " + Shown(environment.Wayland) +
           ", neither answers); to run without one: xvfb-run -a " + std::string(program);
}
