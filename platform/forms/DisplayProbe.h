#pragma once

#include <string>
#include <string_view>

// What decides whether the program can open its window: the platform Qt is
// asked for and the displays the environment names.
struct DisplayEnvironment {
    std::string Platform;   // QT_QPA_PLATFORM: Qt's platforms to try, ";" apart
    std::string X;          // DISPLAY
    std::string Wayland;    // WAYLAND_DISPLAY: a socket name or an absolute path
    std::string RuntimeDir; // XDG_RUNTIME_DIR: where a Wayland socket name is looked up

    /// The four variables of this process; unset ones are empty.
    static DisplayEnvironment OfProcess();
};

/// Whether Qt will find somewhere to show a window. True when the platform
/// list names any platform but X11 and Wayland (Qt tries it and reports its
/// own failure), when X11 may be tried and DISPLAY names a server that
/// accepts a connection, or when Wayland may be tried and WAYLAND_DISPLAY
/// names a socket that does. An empty list allows both. Without a display Qt
/// aborts, with a core dump and a hint at reinstalling; the program says what
/// is missing instead.
bool DisplayAvailable(const DisplayEnvironment& environment);

/// The one line the program writes to standard error when no display is
/// there: what DISPLAY and WAYLAND_DISPLAY hold and how to run `program`
/// under xvfb-run.
std::string NoDisplayMessage(const DisplayEnvironment& environment, std::string_view program);
