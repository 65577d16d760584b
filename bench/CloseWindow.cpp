// Closes a window on the X server as its close button would: sends it WM_DELETE_WINDOW, the request a
// window manager sends, so that the program closes the window itself.
//
//   bench_close_window WINDOW_ID
// Exit status 1 when the X server cannot be reached or the window id is not a number.
#include <cstdio>
#include <cstdlib>

#include "XcbAtom.h"

int main(int argc, char** argv) {
    char* end = nullptr;
    const unsigned long window = argc == 2 ? std::strtoul(argv[1], &end, 0) : 0;
    if (argc != 2 || *end != '\0') {
        std::fprintf(stderr, "usage: bench_close_window WINDOW_ID\n");
        return 1;
    }
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "bench_close_window: no X server\n");
        return 1;
    }
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = static_cast<xcb_window_t>(window);
    message.type = atom(c, "WM_PROTOCOLS");
    message.data.data32[0] = atom(c, "WM_DELETE_WINDOW");
    message.data.data32[1] = XCB_CURRENT_TIME;
    xcb_generic_error_t* error =
        xcb_request_check(c, xcb_send_event_checked(c, 0, message.window, XCB_EVENT_MASK_NO_EVENT,
                                                    reinterpret_cast<const char*>(&message)));
    if (error) std::fprintf(stderr, "bench_close_window: X error %d\n", error->error_code);
    std::free(error);
    xcb_disconnect(c);
    return error ? 1 : 0;
}
