// The test's side of the X display both it and the simulator use: finding a
// top-level window by title, moving it, asking it to close as a window
// manager would, typing a key into it, pressing keys and clicking through
// the server's input devices (XTEST), and reading what the screen shows.
#pragma once

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <QImage>
#include <QRect>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class XDisplay {
 public:
  XDisplay() : c_(xcb_connect(nullptr, nullptr)) {
    if (!connected()) return;
    root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
    protocols_ = atom("WM_PROTOCOLS");
    delete_window_ = atom("WM_DELETE_WINDOW");
  }
  XDisplay(const XDisplay&) = delete;
  XDisplay& operator=(const XDisplay&) = delete;
  ~XDisplay() { xcb_disconnect(c_); }

  bool connected() const { return c_ != nullptr && xcb_connection_has_error(c_) == 0; }

  // The mapped top-level window of that title, or 0.
  xcb_window_t find(const std::string& title) {
    std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
        xcb_query_tree_reply(c_, xcb_query_tree(c_, root_), nullptr), &std::free);
    if (!tree) return 0;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i)
      if (title_of(children[i]) == title && mapped(children[i])) return children[i];
    return 0;
  }

  QRect geometry(xcb_window_t w) {
    std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> g(
        xcb_get_geometry_reply(c_, xcb_get_geometry(c_, w), nullptr), &std::free);
    if (!g) return {};
    return {g->x, g->y, g->width, g->height};
  }

  void move(xcb_window_t w, int x, int y) {
    const std::uint32_t values[] = {static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y)};
    xcb_configure_window(c_, w, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, values);
    xcb_flush(c_);
  }

  // What a window manager sends when the user closes the window.
  void close(xcb_window_t w) {
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = w;
    event.type = protocols_;
    event.data.data32[0] = delete_window_;
    event.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(c_, 0, w, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
    xcb_flush(c_);
  }

  // Presses and releases the key of a keysym (a Latin-1 character's code)
  // in window w, as the keyboard would.
  void key(xcb_window_t w, std::uint32_t keysym) {
    const xcb_keycode_t code = keycode(keysym);
    for (const std::uint8_t type : {XCB_KEY_PRESS, XCB_KEY_RELEASE}) {
      xcb_key_press_event_t event{};
      event.response_type = type;
      event.detail = code;
      event.root = root_;
      event.event = w;
      event.child = XCB_NONE;
      event.same_screen = 1;
      event.time = XCB_CURRENT_TIME;
      xcb_send_event(c_, 1, w, type == XCB_KEY_PRESS ? XCB_EVENT_MASK_KEY_PRESS : XCB_EVENT_MASK_KEY_RELEASE,
                     reinterpret_cast<const char*>(&event));
      xcb_flush(c_);
      // Let go a moment after the press, as a hand does: sent together, the
      // toolkit does not take the key.
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
  }

  // A click of the left button at (x, y) on the screen, made by the server's
  // pointer as a hand makes it: widgets that take no focus answer only this.
  void click(int x, int y) {
    xcb_test_fake_input(c_, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root_, static_cast<std::int16_t>(x),
                        static_cast<std::int16_t>(y), XCB_NONE);
    fake({XCB_BUTTON_PRESS, XCB_BUTTON_RELEASE}, XCB_BUTTON_INDEX_1);
  }

  // Presses and releases the key of a keysym on the server's keyboard: the
  // window with the input focus gets it.
  void press(std::uint32_t keysym) { fake({XCB_KEY_PRESS, XCB_KEY_RELEASE}, keycode(keysym)); }

  // The screen's pixels in area (a 24-bit display).
  QImage grab(const QRect& area) {
    std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> reply(
        xcb_get_image_reply(c_,
                            xcb_get_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, root_, static_cast<std::int16_t>(area.x()),
                                          static_cast<std::int16_t>(area.y()), static_cast<std::uint16_t>(area.width()),
                                          static_cast<std::uint16_t>(area.height()), ~0u),
                            nullptr),
        &std::free);
    if (!reply || reply->depth != 24) return {};
    const std::uint8_t* data = xcb_get_image_data(reply.get());
    const int stride = xcb_get_image_data_length(reply.get()) / area.height();
    QImage image(area.size(), QImage::Format_RGB32);
    for (int y = 0; y < area.height(); ++y) std::memcpy(image.scanLine(y), data + y * stride, area.width() * 4);
    return image;
  }

 private:
  void fake(std::initializer_list<std::uint8_t> types, std::uint8_t detail) {
    for (const std::uint8_t type : types) {
      xcb_test_fake_input(c_, type, detail, XCB_CURRENT_TIME, XCB_NONE, 0, 0, XCB_NONE);
      xcb_flush(c_);
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
  }

  // The first key code whose mapping holds the keysym; 0 for none.
  xcb_keycode_t keycode(std::uint32_t keysym) {
    const xcb_setup_t* setup = xcb_get_setup(c_);
    const int count = setup->max_keycode - setup->min_keycode + 1;
    std::unique_ptr<xcb_get_keyboard_mapping_reply_t, decltype(&std::free)> map(
        xcb_get_keyboard_mapping_reply(
            c_, xcb_get_keyboard_mapping(c_, setup->min_keycode, static_cast<std::uint8_t>(count)), nullptr),
        &std::free);
    if (!map) return 0;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map.get());
    for (int k = 0; k < count; ++k)
      for (int i = 0; i < map->keysyms_per_keycode; ++i)
        if (syms[k * map->keysyms_per_keycode + i] == keysym) return static_cast<xcb_keycode_t>(setup->min_keycode + k);
    return 0;
  }

  xcb_atom_t atom(const char* name) {
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> r(
        xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
                              nullptr),
        &std::free);
    return r ? r->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
  }

  std::string title_of(xcb_window_t w) {
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> p(
        xcb_get_property_reply(
            c_, xcb_get_property(c_, 0, w, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 256), nullptr),
        &std::free);
    if (!p) return {};
    return std::string(static_cast<const char*>(xcb_get_property_value(p.get())),
                       static_cast<std::size_t>(xcb_get_property_value_length(p.get())));
  }

  bool mapped(xcb_window_t w) {
    std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> a(
        xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, w), nullptr), &std::free);
    return a && a->map_state == XCB_MAP_STATE_VIEWABLE;
  }

  xcb_connection_t* c_;
  xcb_window_t root_ = 0;
  xcb_atom_t protocols_ = 0;
  xcb_atom_t delete_window_ = 0;
};
