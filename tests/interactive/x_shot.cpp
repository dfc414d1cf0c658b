// Writes what a window shows on the screen as an RGB PNG, as a screenshot tool does:
//   x_shot WINDOW-ID FILE.png     (on the display of $DISPLAY)
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

// Copies a window's pixels from the X server into a packed RGB buffer, closes the display, then
// encodes the buffer with libpng. The exit status is 2 for a wrong argument count, 1 for a failure
// and 0 once the file has been written and closed without error.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: x_shot WINDOW-ID FILE.png\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "x_shot: cannot open the display\n");
    return 1;
  }
  // Base 0 lets the id be given in decimal or, with a leading 0x, in hexadecimal.
  const Window window = std::strtoul(argv[1], nullptr, 0);
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(display, window, &attributes) == 0) {
    std::fprintf(stderr, "x_shot: no window %s\n", argv[1]);
    return 1;
  }
  XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                            static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  if (image == nullptr) {
    std::fprintf(stderr, "x_shot: cannot read the window\n");
    return 1;
  }
  const auto width = static_cast<png_uint_32>(attributes.width);
  const auto height = static_cast<png_uint_32>(attributes.height);
  // Three bytes a pixel, rows without padding; the product is widened to size_t before it is
  // multiplied.
  std::vector<png_byte> rgb(static_cast<std::size_t>(width) * height * 3);
  for (png_uint_32 y = 0; y < height; ++y) {
    for (png_uint_32 x = 0; x < width; ++x) {
      const unsigned long pixel = XGetPixel(image, static_cast<int>(x), static_cast<int>(y));
      png_byte* out = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
      // The shifts fit masks of FF0000, 00FF00 and 0000FF: pixel C5CDB6 becomes the bytes C5, CD,
      // B6.
      out[0] = static_cast<png_byte>((pixel & image->red_mask) >> 16);
      out[1] = static_cast<png_byte>((pixel & image->green_mask) >> 8);
      out[2] = static_cast<png_byte>(pixel & image->blue_mask);
    }
  }
  XDestroyImage(image);
  XCloseDisplay(display);

  FILE* file = std::fopen(argv[2], "wb");
  if (file == nullptr) {
    std::perror(argv[2]);
    return 1;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // An error in the libpng calls below jumps back here, with a value other than zero.
  if (setjmp(png_jmpbuf(png))) {
    std::fprintf(stderr, "x_shot: cannot write %s\n", argv[2]);
    return 1;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (png_uint_32 y = 0; y < height; ++y) {
    png_write_row(png, &rgb[static_cast<std::size_t>(y) * width * 3]);
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  // Closing flushes what stdio still buffers, so a late write error shows up here.
  return std::fclose(file) == 0 ? 0 : 1;
}
