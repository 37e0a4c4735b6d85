#include "platform/input_capture/linux/randr_monitors.h"

#include <gtest/gtest.h>
#include <sys/uio.h>
#include <xcb/randr.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>
#include <xcb/xtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/input_capture/linux/xinput_capture_source.h"

namespace kelvra::platform {
namespace {

TEST(MonitorLayoutTest, ScreenIndexIsTheFirstMonitorHoldingThePoint) {
  const std::vector<MonitorFrame> monitors = {
      {0, 0, 800, 600}, {800, 0, 1024, 768}, {-1000, 0, 1000, 600}};
  EXPECT_EQ(screenIndexFor(monitors, 10, 10), 0);
  EXPECT_EQ(screenIndexFor(monitors, 800, 0), 1);
  EXPECT_EQ(screenIndexFor(monitors, 1823.5, 767), 1);
  EXPECT_EQ(screenIndexFor(monitors, -1, 5), 2);
  EXPECT_EQ(screenIndexFor(monitors, 5000, 5000), 0) << "a point on no monitor counts as screen 0";
  EXPECT_EQ(screenIndexFor({}, 5, 5), 0);

  FakeMonitorLayout layout(monitors);
  EXPECT_EQ(layout.frame(1), (MonitorFrame{800, 0, 1024, 768}));
  EXPECT_FALSE(layout.frame(3));
  EXPECT_FALSE(layout.frame(-1));
}

// RandR SetMonitor sent by hand: libxcb-randr 1.15's own request leaves a
// padding length unset and now and then kills the connection.
xcb_void_cookie_t setMonitor(xcb_connection_t* connection, xcb_window_t window,
                             const std::vector<std::uint8_t>& info) {
  static const xcb_protocol_request_t request = {4, &xcb_randr_id, XCB_RANDR_SET_MONITOR, 1};
  xcb_randr_set_monitor_request_t header{};
  header.window = window;
  iovec parts[6] = {};
  parts[2].iov_base = &header;
  parts[2].iov_len = sizeof header;
  parts[4].iov_base = const_cast<std::uint8_t*>(info.data());
  parts[4].iov_len = info.size();
  return {xcb_send_request(connection, XCB_REQUEST_CHECKED, parts + 2, &request)};
}

// Splits the Xvfb screen (1600x1000) into two monitors that take over its
// output, so the server lists exactly these two.
class TwoMonitors {
 public:
  TwoMonitors() : m_connection(xcb_connect(nullptr, nullptr)) {
    m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    add("KELVRA-LEFT", 0, 0, 800, 1000, true);
    add("KELVRA-RIGHT", 800, 0, 800, 1000, false);
  }
  ~TwoMonitors() {
    for (auto atom : m_names) xcb_randr_delete_monitor(m_connection, m_root, atom);
    sync();
    xcb_disconnect(m_connection);
  }
  void moveTo(std::int16_t x, std::int16_t y) {
    xcb_test_fake_input(m_connection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, m_root, x, y, 0);
    sync();
  }

 private:
  void add(const char* name, std::int16_t x, std::int16_t y, std::uint16_t width,
           std::uint16_t height, bool takeOutputs) {
    xcb_generic_error_t* failure = nullptr;
    auto* atom = xcb_intern_atom_reply(
        m_connection,
        xcb_intern_atom(m_connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
        &failure);
    std::free(failure);
    ASSERT_NE(atom, nullptr);
    std::vector<xcb_randr_output_t> outputs;
    if (takeOutputs) {
      auto* resources = xcb_randr_get_screen_resources_current_reply(
          m_connection, xcb_randr_get_screen_resources_current(m_connection, m_root), nullptr);
      if (resources) {
        const auto* first = xcb_randr_get_screen_resources_current_outputs(resources);
        outputs.assign(first,
                       first + xcb_randr_get_screen_resources_current_outputs_length(resources));
        std::free(resources);
      }
    }
    std::vector<std::uint8_t> bytes(sizeof(xcb_randr_monitor_info_t) +
                                    outputs.size() * sizeof(xcb_randr_output_t));
    auto* info = reinterpret_cast<xcb_randr_monitor_info_t*>(bytes.data());
    info->name = atom->atom;
    info->primary = takeOutputs;
    info->automatic = 0;
    info->nOutput = static_cast<std::uint16_t>(outputs.size());
    info->x = x;
    info->y = y;
    info->width = width;
    info->height = height;
    info->width_in_millimeters = width / 4;
    info->height_in_millimeters = height / 4;
    std::memcpy(info + 1, outputs.data(), outputs.size() * sizeof(xcb_randr_output_t));
    auto* error = xcb_request_check(m_connection, setMonitor(m_connection, m_root, bytes));
    EXPECT_EQ(error, nullptr) << "RandR refused the monitor " << name;
    std::free(error);
    m_names.push_back(atom->atom);
    std::free(atom);
  }
  void sync() {
    std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
  }

  xcb_connection_t* m_connection;
  xcb_window_t m_root;
  std::vector<xcb_atom_t> m_names;
};

TEST(MonitorLayoutTest, FramesAgreeWithTheScreenIDsTheCaptureRecords) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "runs under Xvfb";
  TwoMonitors monitors;
  const auto layout = createLinuxMonitorLayout();
  const auto frames = layout->monitors();
  ASSERT_EQ(frames.size(), 2u);

  XInputCaptureSource source;
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<CapturedPointer> moves;
  ASSERT_TRUE(source.start({{}, [&](const CapturedPointer& pointer) {
                              std::lock_guard lock(mutex);
                              if (pointer.kind == 0) moves.push_back(pointer);
                              changed.notify_all();
                            }}));
  monitors.moveTo(200, 300);
  {
    std::unique_lock lock(mutex);
    ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(5), [&] { return !moves.empty(); }));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  monitors.moveTo(1300, 700);
  {
    std::unique_lock lock(mutex);
    ASSERT_TRUE(
        changed.wait_for(lock, std::chrono::seconds(5), [&] { return moves.back().x == 1300; }));
  }
  source.stop();

  std::lock_guard lock(mutex);
  const auto& left = moves.front();
  const auto& right = moves.back();
  EXPECT_NE(left.screenID, right.screenID);
  for (const auto* move : {&left, &right}) {
    const auto frame = layout->frame(move->screenID);
    ASSERT_TRUE(frame) << "screen " << move->screenID;
    EXPECT_TRUE(frame->contains(move->x, move->y))
        << move->x << "," << move->y << " on screen " << move->screenID;
  }
  EXPECT_EQ(layout->frame(right.screenID), (MonitorFrame{800, 0, 800, 1000}));
}

TEST(MonitorLayoutTest, NoDisplayGivesNoMonitors) {
  EXPECT_TRUE(createLinuxMonitorLayout(":9999")->monitors().empty());
}

}  // namespace
}  // namespace kelvra::platform
