// The window device itself on a real X server, with a display this test draws on and turns: the
// window redraws the rows it is told changed and no others; turned, it takes the picture's shape
// and shows it, and the mouse gives points of the picture as it is turned.
#include <gtest/gtest.h>
#include <png.h>

#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <memory>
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

// The pixels of the window unlike the picture, black ink on white (the classic look, scale 1), in
// the rows [firstRow, endRow) (all of them by default).
int pixelsUnlike(const fs::path& shot, const DisplayImage& picture, int firstRow = 0,
                 int endRow = -1) {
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
  for (int y = firstRow; y < (endRow < 0 ? picture.height : endRow); ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const png_byte want = picture.ink(x, y) ? 0 : 255;
      unlike += gray[static_cast<std::size_t>(y * picture.width + x)] == want ? 0 : 1;
    }
  }
  return unlike;
}

// A window device at scale 1 in the classic look on the test's own X server, showing the
// picture `shown`.
class WindowOnX {
 public:
  WindowOnX(const fs::path& dir, const std::string& title, const DisplayImage& shown)
      : dir_(dir), x_(dir), shown_(shown) {
    ::setenv("DISPLAY", x_.display().c_str(), 1);
    ::unsetenv("WAYLAND_DISPLAY");
    ::unsetenv("SDL_VIDEODRIVER");
    device::window::WindowSettings settings;
    settings.title = title;
    settings.scale = 1;
    settings.look = device::window::Look::Classic;
    settings.messages = &messages_;
    device_ = std::make_unique<device::window::WindowDevice>([this] { return shown_; }, settings);
    window_ = x_.waitForWindow(title);
    if (!window_.empty()) {
      watchdog_ = std::make_unique<Watchdog>(x_, dir_, window_);
    }
  }

  device::window::WindowDevice& device() { return *device_; }
  const XServer& x() const { return x_; }
  const std::string& window() const { return window_; }
  // Tells the device which rows changed, as the environment does: those that differ from the
  // picture it was told of last time.
  void tell() {
    device::DisplayChanges changes([this] { return finder_.find(shown_); });
    device_->displayChanged(changes);
  }
  // Waits until a picture of the window passes the check.
  bool waitForShot(const std::function<bool(const fs::path&)>& check) const {
    const fs::path shot = dir_ / "window.png";
    return waitFor([&] {
      return runCommand({X_SHOT, window_, shot.string()}, x_.env(), dir_).status == 0 &&
             check(shot);
    });
  }
  // Closes the window as a window manager does: the input ends.
  void close() {
    ASSERT_EQ(runCommand({X_CLOSE, window_}, x_.env(), dir_).status, 0);
    EXPECT_FALSE(device_->next().has_value());
  }

 private:
  fs::path dir_;
  XServer x_;
  const DisplayImage& shown_;
  std::ostringstream messages_;
  std::unique_ptr<device::window::WindowDevice> device_;
  std::string window_;
  std::unique_ptr<Watchdog> watchdog_;
  device::ChangeFinder finder_;
};

TEST(WindowDevice, RedrawsTheRowsItIsToldOfAndNoOthers) {
  const test_support::TempDir dir;
  const DisplayImage before = pictureWithCorner(640, 480);  // ink in rows 440 to 479
  DisplayImage shown = before;
  WindowOnX w(dir.path(), "rows", shown);
  ASSERT_FALSE(w.window().empty());
  ASSERT_TRUE(w.waitForShot([&](const fs::path& shot) { return pixelsUnlike(shot, shown) == 0; }));

  // A line of ink across row 100, and the corner gone; the device is told of row 100 only.
  shown = DisplayImage::blank(640, 480);
  for (int x = 0; x < 640; ++x) {
    shown.setInk(x, 100, true);
  }
  device::DisplayChanges line(device::DisplayChange::rows(100, 101));
  w.device().displayChanged(line);
  ASSERT_TRUE(w.waitForShot([&](const fs::path& shot) {
    return pixelsUnlike(shot, shown, 100, 101) == 0;
  })) << "the line is shown";
  ASSERT_TRUE(w.waitForShot([&](const fs::path& shot) {
    return pixelsUnlike(shot, before, 101, 480) == 0;
  })) << "the rows below are as they were: the corner is still there";

  // Told of all rows, it shows the picture.
  device::DisplayChanges all(device::DisplayChange::all());
  w.device().displayChanged(all);
  EXPECT_TRUE(w.waitForShot([&](const fs::path& shot) { return pixelsUnlike(shot, shown) == 0; }));
  w.close();
}

TEST(WindowDevice, TurnedTheWindowTakesThePicturesShapeAndTheMouseItsPoints) {
  const test_support::TempDir dir;
  DisplayImage shown = pictureWithCorner(640, 480);
  WindowOnX w(dir.path(), "turning", shown);
  ASSERT_FALSE(w.window().empty());

  const auto geometry = [&] { return w.x().xdotool({"getwindowgeometry", w.window()}).out; };
  const auto tap = [&](int wx, int wy) {
    w.x().xdotool({"mousemove", "--sync", "--window", w.window(), std::to_string(wx),
                   std::to_string(wy), "click", "1"});
  };
  const auto expectPen = [&](Input::Kind kind, int px, int py) {
    const std::optional<Input> in = w.device().next();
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
    w.tell();
    const std::string size =
        "Geometry: " + std::to_string(t.width) + "x" + std::to_string(t.height);
    ASSERT_TRUE(waitFor([&] { return geometry().find(size) != std::string::npos; })) << geometry();
    ASSERT_TRUE(w.waitForShot([&](const fs::path& shot) { return pixelsUnlike(shot, shown) == 0; }))
        << " the picture is not shown";
    tap(t.x, t.y);
    expectPen(Input::Kind::PenDown, t.x, t.y);
    expectPen(Input::Kind::PenUp, t.x, t.y);
  }
  w.close();
}

}  // namespace
