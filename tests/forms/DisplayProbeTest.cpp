/*
 * Binds real listening Unix sockets, one at a path in a temporary directory and one in the
 * abstract namespace, then runs DisplayAvailable over a table of environments, some leading to
 * those sockets and some to names where none was opened. The sockets have to stay open until the
 * table is done, since the expected answers depend on them. The wording of NoDisplayMessage is
 * compared as a whole string and needs no socket.
 */
#include "platform/forms/DisplayProbe.h"

#include "tests/support/TemporaryDirectory.h"

#include <cstddef>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// A listening Unix socket, as a display server keeps one; at a path, or in
// the abstract namespace where X servers listen.
class ListeningSocket {
public:
    // Failure is kept in a flag instead of thrown, so a test has to assert Listening() before it
    // relies on the socket. The path plus the offset has to fit in sun_path.
    ListeningSocket(const std::string& path, bool abstractName)
        : descriptor_(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // An abstract name starts with a zero byte. The zeroed address already holds it, so the
        // name is copied from index 1.
        const std::size_t offset = abstractName ? 1 : 0;
        std::memcpy(address.sun_path + offset, path.data(), path.size());
        // The length ends at the last byte of the name, because in the abstract namespace each
        // counted byte belongs to the name and trailing zeros would make it another one.
        const auto length =
            static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size());
        // The chain stops at the first failure. Nothing here accepts: a client's connect succeeds
        // once it is queued in the backlog.
        listening_ =
            descriptor_ >= 0 &&
            ::bind(descriptor_, reinterpret_cast<const sockaddr*>(&address), length) == 0 &&
            ::listen(descriptor_, 4) == 0;
    }
    ~ListeningSocket() {
        if (descriptor_ >= 0) {
            ::close(descriptor_);
        }
    }
    // A copy would close the same descriptor a second time.
    ListeningSocket(const ListeningSocket&) = delete;
    ListeningSocket& operator=(const ListeningSocket&) = delete;
    bool Listening() const { return listening_; }

private:
    const int descriptor_;
    bool listening_ = false;
};

TEST(DisplayProbe, AvailableWhereAServerAnswersOnAPlatformQtMayTry) {
    const TemporaryDirectory directory("display-probe");
    const std::string runtime = directory.Path().string();
    const ListeningSocket wayland(runtime + "/wayland-7", false);
    // An X display number no test machine runs: its socket is ours.
    const std::string xNumber = std::to_string(40000 + ::getpid() % 20000);
    // Process 12345 gets display 52345. The remainder keeps numbers within 40000 to 59999, clear
    // of the silent display 4711 below.
    const ListeningSocket x("/tmp/.X11-unix/X" + xNumber, true);
    ASSERT_TRUE(wayland.Listening());
    ASSERT_TRUE(x.Listening());
    const std::string answering = ":" + xNumber;
    const std::string silent = ":4711";

    // An environment lists the platforms asked for, the X display, the Wayland display and the
    // runtime directory. With no platform asked for, either server will do. A platform of neither
    // kind counts as available without a socket, so "xcb;vnc" passes on vnc although its X display
    // is silent.
    const struct {
        const char* name;
        DisplayEnvironment environment;
        bool available;
    } rows[] = {
        {"NothingSet", {"", "", "", runtime}, false},
        {"XAnswers", {"", answering, "", runtime}, true},
        {"XAnswersWithScreen", {"", answering + ".0", "", runtime}, true},
        {"XAnswersOnUnixHost", {"", "unix" + answering, "", runtime}, true},
        {"XSilent", {"", silent, "", runtime}, false},
        {"DisplayNotADisplay", {"", "nonsense", "", runtime}, false},
        {"DisplayNumberFollowedByText", {"", answering + "x", "", runtime}, false},
        {"WaylandAnswers", {"", "", "wayland-7", runtime}, true},
        {"WaylandByPath", {"", "", runtime + "/wayland-7", ""}, true},
        {"WaylandSocketMissing", {"", "", "wayland-8", runtime}, false},
        {"WaylandNameWithoutRuntimeDir", {"", "", "wayland-7", ""}, false},
        {"XSilentWaylandAnswers", {"", silent, "wayland-7", runtime}, true},
        {"OnlyXAskedForWaylandAnswers", {"xcb", "", "wayland-7", runtime}, false},
        {"OnlyWaylandAskedForXAnswers", {"wayland", answering, "", runtime}, false},
        {"WaylandVariantAskedFor", {"wayland-egl", "", "wayland-7", runtime}, true},
        {"ListWithOptions", {"xcb:nograb;wayland", answering, "", runtime}, true},
        {"OtherPlatformIsQtsToTry", {"offscreen", "", "", runtime}, true},
        {"OtherPlatformLaterInTheList", {"xcb;vnc", silent, "", runtime}, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(DisplayAvailable(row.environment), row.available);
    }
}

// An empty value reads as unset, a set one is quoted.
TEST(DisplayProbe, MessageIsOneLineNamingBothVariablesAndXvfbRun) {
    EXPECT_EQ(NoDisplayMessage({"", "", "", ""}, "valuechart"),
              "valuechart: no display to open the window on (DISPLAY unset, WAYLAND_DISPLAY "
              "unset, neither answers); to run without one: xvfb-run -a valuechart");
    EXPECT_EQ(NoDisplayMessage({"", ":4711", "wayland-0", ""}, "valuechart"),
              "valuechart: no display to open the window on (DISPLAY ':4711', WAYLAND_DISPLAY "
              "'wayland-0', neither answers); to run without one: xvfb-run -a valuechart");
}

} // namespace
