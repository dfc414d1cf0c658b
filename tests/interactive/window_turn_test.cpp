// The window device itself on a real X server, with a display this test turns: the window
// takes the turned picture's shape and shows it, and the mouse gives points of the picture
// as it is turned.
#include <gtest/gtest.h>
#include <png.h>

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <sstream>
#include <thread>

#include "device/window/window_device.h"
#include "harness.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace interactive;
using device::DisplayImage;
using device::Input;

// Closes the window if the test has not finished by the end of patience, so that a wait for
// input that never comes cannot hold the test.
class Watchdog {
 public:
  Watchdog(const XServer& x, const fs::path& scratch, std::string window)
      : thread_([this, &x, scratch, window] {
          std::unique_lock lock(mutex_);
          if (!done_.wait_for(lock, kPatience, [this] { return finished_; })) {
            runCommand({X_CLOSE, window}, x.env(), scratch);
          }
        }) {}
  ~Watchdog() {
    {
      std::lock_guard lock(mutex_);
      finished_ = true;
    }
    done_.notify_one();
    thread_.join();
  }

 private:
  std::mutex mutex_;
  std::condition_variable done_;
  bool finished_ = false;
  std::thread thread_;
};

// A picture of the size with one block of ink in its bottom right corner.
DisplayImage pictureWithCorner(int width, int height) {
  DisplayImage image = DisplayImage::blank(width, height);
  for (int y = height - 40; y < height; ++y) {
    for (int x = width - 60; x < width; ++x) {
      image.setInk(x, y, true);
    }
  }
  return image;
}

// The window's pixels match the picture, black ink on white (the classic look, scale 1).
int pixelsUnlike(const fs::path& shot, const DisplayImage& picture) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, shot.c_str()) == 0) {
    ADD_FAILURE() << shot << ": " << image.message;
    return -1;
  }
  image.format = PNG_FORMAT_GRAY;
  std::vector<png_byte> gray(PNG_IMAGE_SIZE(image));
  png_image_finish_read(&image, nullptr, gray.data(), 0, nullptr);
  if (static_cast<int>(image.width) != picture.width ||
      static_cast<int>(image.height) != picture.height) {
    ADD_FAILURE() << "the window is " << image.width << "x" << image.height;
    return -1;
  }
  int unlike = 0;
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const png_byte want = picture.ink(x, y) ? 0 : 255;
      unlike += gray[static_cast<std::size_t>(y * picture.width + x)] == want ? 0 : 1;
    }
  }
  return unlike;
}

TEST(WindowDevice, TurnedTheWindowTakesThePicturesShapeAndTheMouseItsPoints) {
  const test_support::TempDir dir;
  const XServer x(dir.path());
  ::setenv("DISPLAY", x.display().c_str(), 1);
  ::unsetenv("WAYLAND_DISPLAY");
  ::unsetenv("SDL_VIDEODRIVER");

  DisplayImage shown = pictureWithCorner(640, 480);
  std::ostringstream messages;
  device::window::WindowSettings settings;
  settings.title = "turning";
  settings.scale = 1;
  settings.look = device::window::Look::Classic;
  settings.messages = &messages;
  device::window::WindowDevice device([&] { return shown; }, settings);
  const std::string window = x.waitForWindow("turning");
  ASSERT_FALSE(window.empty());
  const Watchdog watchdog(x, dir.path(), window);

  const auto geometry = [&] { return x.xdotool({"getwindowgeometry", window}).out; };
  const auto tap = [&](int wx, int wy) {
    x.xdotool({"mousemove", "--sync", "--window", window, std::to_string(wx), std::to_string(wy),
               "click", "1"});
  };
  const auto expectPen = [&](Input::Kind kind, int px, int py) {
    const std::optional<Input> in = device.next();
    ASSERT_TRUE(in.has_value());
    EXPECT_EQ(in->kind, kind);
    EXPECT_EQ(in->x, px);
    EXPECT_EQ(in->y, py);
  };
  struct Turn {
    int width, height;  // the picture
    int x, y;           // a tap on it, beyond the other orientation's picture
  } turns[] = {{480, 640, 440, 600}, {640, 480, 600, 440}};
  for (const Turn& t : turns) {
    SCOPED_TRACE(std::to_string(t.width) + "x" + std::to_string(t.height));
    shown = pictureWithCorner(t.width, t.height);
    device.displayChanged();
    const std::string size =
        "Geometry: " + std::to_string(t.width) + "x" + std::to_string(t.height);
    ASSERT_TRUE(waitFor([&] { return geometry().find(size) != std::string::npos; })) << geometry();
    const fs::path shot = dir.path() / "window.png";
    ASSERT_TRUE(waitFor([&] {
      return runCommand({X_SHOT, window, shot.string()}, x.env(), dir.path()).status == 0 &&
             pixelsUnlike(shot, shown) == 0;
    })) << pixelsUnlike(shot, shown)
        << " pixels unlike the picture";
    tap(t.x, t.y);
    expectPen(Input::Kind::PenDown, t.x, t.y);
    expectPen(Input::Kind::PenUp, t.x, t.y);
  }
  ASSERT_EQ(runCommand({X_CLOSE, window}, x.env(), dir.path()).status, 0);
  EXPECT_FALSE(device.next().has_value());
}

}  // namespace
