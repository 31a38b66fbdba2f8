#pragma once
// What a window manager does with a program's window, for the tests that
// run the programs under an X server of their own: it finds a program's
// shown top-level window by its title, asks it to close as the close box
// of a title bar does (WM_DELETE_WINDOW), sees the window go (unmapped
// or destroyed), and counts the windows made on the display.

#include <poll.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <string>

namespace e2e {

class WindowManagerStandIn {
 public:
  WindowManagerStandIn() = default;
  WindowManagerStandIn(const WindowManagerStandIn&) = delete;
  WindowManagerStandIn& operator=(const WindowManagerStandIn&) = delete;
  ~WindowManagerStandIn() {
    if (c_) xcb_disconnect(c_);
  }

  bool Connect(const std::string& display) {
    c_ = xcb_connect(display.c_str(), nullptr);
    if (xcb_connection_has_error(c_)) return false;
    root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
    return true;
  }

  // The shown top-level window titled title; 0 when there is none.
  xcb_window_t Find(const std::string& title) {
    const xcb_atom_t names[] = {Atom("_NET_WM_NAME"), XCB_ATOM_WM_NAME};
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c_, xcb_query_tree(c_, root_), nullptr);
    if (!tree) return 0;
    xcb_window_t found = 0;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree) && found == 0; ++i) {
      xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
          c_, xcb_get_window_attributes(c_, children[i]), nullptr);
      const bool shown = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
      std::free(attributes);
      if (!shown) continue;
      for (xcb_atom_t name : names) {
        xcb_get_property_reply_t* value = xcb_get_property_reply(
            c_, xcb_get_property(c_, 0, children[i], name, XCB_GET_PROPERTY_TYPE_ANY, 0, 256),
            nullptr);
        if (!value) continue;
        const std::string text(static_cast<const char*>(xcb_get_property_value(value)),
                               static_cast<size_t>(xcb_get_property_value_length(value)));
        std::free(value);
        if (text == title) {
          found = children[i];
          break;
        }
      }
    }
    std::free(tree);
    return found;
  }

  // From now on the window's unmap or destruction is seen (WaitUntilGone).
  void Watch(xcb_window_t window) {
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(c_, window, XCB_CW_EVENT_MASK, &mask);
    RoundTrip();
  }

  // From now on every window made on the display is seen (WindowsMade).
  void WatchNewWindows() {
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c_, root_, XCB_CW_EVENT_MASK, &mask);
    RoundTrip();
  }

  // How many top-level windows were made since WatchNewWindows, up to what
  // the server has done by now.
  int WindowsMade() {
    TakeEvents();
    return made_;
  }

  // How many times since WatchNewWindows a top-level window was shown
  // (mapped), up to what the server has done by now: a program's own
  // windows; the toolkit's hidden helper windows are made, never shown.
  int WindowsShown() {
    TakeEvents();
    return shown_;
  }

  // Asks the window to close, as a window manager does for its close box.
  bool AskToClose(xcb_window_t window) {
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = Atom("WM_PROTOCOLS");
    event.data.data32[0] = Atom("WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(c_, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
    return xcb_flush(c_) > 0;
  }

  // Waits up to timeoutMs for the watched window to be unmapped or
  // destroyed; false when it was not by then.
  bool WaitUntilGone(xcb_window_t window, int timeoutMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      while (xcb_generic_event_t* event = xcb_poll_for_event(c_)) {
        const uint8_t type = event->response_type & 0x7F;
        bool gone = false;
        if (type == XCB_UNMAP_NOTIFY) {
          gone = reinterpret_cast<xcb_unmap_notify_event_t*>(event)->window == window;
        } else if (type == XCB_DESTROY_NOTIFY) {
          gone = reinterpret_cast<xcb_destroy_notify_event_t*>(event)->window == window;
        }
        std::free(event);
        if (gone) return true;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                            end - std::chrono::steady_clock::now()).count();
      if (left <= 0 || xcb_connection_has_error(c_)) return false;
      pollfd fd{xcb_get_file_descriptor(c_), POLLIN, 0};
      ::poll(&fd, 1, static_cast<int>(left));
    }
  }

 private:
  // The server has done everything asked before, and sent its events.
  void RoundTrip() { std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr)); }

  // Counts the windows made and shown that the server has reported.
  void TakeEvents() {
    RoundTrip();
    while (xcb_generic_event_t* event = xcb_poll_for_event(c_)) {
      const uint8_t type = event->response_type & 0x7F;
      if (type == XCB_CREATE_NOTIFY) ++made_;
      if (type == XCB_MAP_NOTIFY) ++shown_;
      std::free(event);
    }
  }

  xcb_atom_t Atom(const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        c_, xcb_intern_atom(c_, 0, static_cast<uint16_t>(std::char_traits<char>::length(name)), name),
        nullptr);
    const xcb_atom_t atom = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
  }

  xcb_connection_t* c_ = nullptr;
  xcb_window_t root_ = 0;
  int made_ = 0;
  int shown_ = 0;
};

}  // namespace e2e
