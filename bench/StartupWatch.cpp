// Start-up of the real program on an X server: starts the given command and reports, in milliseconds from
// its start, when the X server mapped the splash and the main window (the window whose title holds
// "调试软件"). It then leaves the program running and prints its process id.
//
//   bench_startup_watch PROGRAM [ARGUMENT...]
// prints "pid N", "splash_ms T" and "main_ms T" on standard output; the program's own standard output goes
// to standard error, so that a reader of the report is not kept waiting by the program still running.
// Exit status 1, the program ended, when the main window is not shown within 20 s.
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "XcbAtom.h"

extern char** environ;

namespace {
using Clock = std::chrono::steady_clock;

std::string title(xcb_connection_t* c, xcb_window_t window, xcb_atom_t netWmName, xcb_atom_t utf8) {
    for (auto [property, type] :
         {std::pair{netWmName, utf8}, std::pair{xcb_atom_t(XCB_ATOM_WM_NAME), xcb_atom_t(XCB_ATOM_STRING)}}) {
        xcb_get_property_reply_t* reply =
            xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, type, 0, 1024), nullptr);
        std::string text;
        if (reply)
            text.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                        static_cast<std::size_t>(xcb_get_property_value_length(reply)));
        std::free(reply);
        if (!text.empty()) return text;
    }
    return {};
}
}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_startup_watch PROGRAM [ARGUMENT...]\n");
        return 2;
    }
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "bench_startup_watch: no X server\n");
        return 2;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, screen->root, XCB_CW_EVENT_MASK, &mask);
    const xcb_atom_t netWmName = atom(c, "_NET_WM_NAME"), utf8 = atom(c, "UTF8_STRING");
    xcb_flush(c);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, 2, 1);
    const auto start = Clock::now();
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv[1], &actions, nullptr, argv + 1, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        std::fprintf(stderr, "bench_startup_watch: cannot start %s\n", argv[1]);
        return 2;
    }
    std::printf("pid %d\n", pid);
    const auto ms = [&] { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); };
    bool splash = false;
    pollfd x{xcb_get_file_descriptor(c), POLLIN, 0};
    while (ms() < 20000 && !xcb_connection_has_error(c)) {
        xcb_generic_event_t* event = xcb_poll_for_event(c);
        if (!event) {
            ::poll(&x, 1, 100);
            continue;
        }
        if ((event->response_type & 0x7F) == XCB_MAP_NOTIFY) {
            const double at = ms();
            const auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event);
            const std::string name = title(c, map->window, netWmName, utf8);
            if (name.find("调试软件") != std::string::npos) {
                std::printf("main_ms %.1f\n", at);
                std::free(event);
                xcb_disconnect(c);
                return 0;
            }
            if (!splash) {
                splash = true;
                std::printf("splash_ms %.1f\n", at);
                std::fflush(stdout);
            }
        }
        std::free(event);
    }
    xcb_disconnect(c);
    ::kill(pid, SIGTERM);
    return 1;
}
