// The notice: a modal box with a title (if any), the message wrapped to its width and one or
// two buttons, centred on the picture the display shows (in either orientation). It keeps what
// it covers and puts it back. The pen answers it by a tap on a button, the keyboard with Enter
// (the first button) or Escape (the second, or the only one). A second button is shown only
// when it has a text: a null pointer or a length of 0 makes a notice with one button, centred.
#include "scribant/errors.h"
#include "scribant/forms/view.h"
#include "scribant/services/services.h"

namespace scribant::services {

namespace {

constexpr WORD kTextFont = 0;
constexpr WORD kTitleFont = 1;
constexpr int kMargin = 16;
constexpr int kMinWidth = 280;
constexpr int kSideRoom = 40;  // kept free of the box on each side of the picture
constexpr int kEndRoom = 40;   // and above and below it
constexpr int kButtonHeight = 28;
constexpr int kButtonGap = 24;
constexpr int kButtonPadding = 24;
constexpr int kCorner = 10;

struct Layout {
  Box box;
  Box titleBar;
  std::vector<std::string> lines;
  int lineHeight = 0;
  int textTop = 0;
  std::vector<Box> buttons;
  bool cut = false;  // the message had more lines than the display can show
};

Layout layout(const Box& picture, const std::string& title, const std::string& message,
              const std::vector<std::string>& buttons) {
  Layout l;
  int buttonsWidth = 0;
  std::vector<int> widths;
  for (const std::string& b : buttons) {
    widths.push_back(std::max(80, Screen::textWidth(b, kTextFont) + kButtonPadding));
    buttonsWidth += widths.back();
  }
  buttonsWidth += kButtonGap * static_cast<int>(buttons.size() - 1);
  const int wanted = std::max({Screen::textWidth(message, kTextFont), buttonsWidth,
                               Screen::textWidth(title, kTitleFont)}) +
                     2 * kMargin;
  l.box.width = std::clamp(wanted, kMinWidth, picture.width - 2 * kSideRoom);
  if (!message.empty()) {
    l.lines = Screen::wrap(message, kTextFont, l.box.width - 2 * kMargin);
  }
  l.lineHeight = Screen::fontHeight(kTextFont) + 2;
  const int titleHeight = title.empty() ? 0 : Screen::fontHeight(kTitleFont) + 6;
  const int maxLines =
      (picture.height - 2 * kEndRoom - titleHeight - kButtonHeight - 3 * kMargin) / l.lineHeight;
  if (static_cast<int>(l.lines.size()) > maxLines) {
    l.lines.resize(static_cast<std::size_t>(std::max(maxLines, 1)));
    l.lines.back() += "...";
    l.cut = true;
  }
  l.box.height = titleHeight + kMargin + static_cast<int>(l.lines.size()) * l.lineHeight + kMargin +
                 kButtonHeight + kMargin;
  l.box.x = picture.x + (picture.width - l.box.width) / 2;
  l.box.y = picture.y + (picture.height - l.box.height) / 2;
  l.titleBar = Box{l.box.x, l.box.y, l.box.width, titleHeight};
  l.textTop = l.box.y + titleHeight + kMargin;
  int x = l.box.x + (l.box.width - buttonsWidth) / 2;
  const int y = l.box.y + l.box.height - kMargin - kButtonHeight;
  for (const int w : widths) {
    l.buttons.push_back(Box{x, y, w, kButtonHeight});
    x += w + kButtonGap;
  }
  return l;
}

void draw(Screen& screen, const Layout& l, const std::string& title,
          const std::vector<std::string>& buttons) {
  screen.erase(l.box);
  screen.frame(l.box, Screen::kPopupFrame);
  if (!title.empty()) {
    const int tx = l.titleBar.x + (l.titleBar.width - Screen::textWidth(title, kTitleFont)) / 2;
    // White on black: the text is inked on the paper of the box, then the bar is inverted.
    screen.text(tx, l.titleBar.y + 3, title, kTitleFont, Screen::kSolid);
    screen.invert(l.titleBar);
  }
  for (std::size_t i = 0; i < l.lines.size(); ++i) {
    const int w = Screen::textWidth(l.lines[i], kTextFont);
    screen.text(l.box.x + (l.box.width - w) / 2, l.textTop + static_cast<int>(i) * l.lineHeight,
                l.lines[i], kTextFont, Screen::kSolid);
  }
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    const Box& b = l.buttons[i];
    screen.erase(b, kCorner);
    screen.frame(b, Screen::kRoundedFrame, kCorner);
    const int w = Screen::textWidth(buttons[i], kTextFont);
    screen.text(b.x + (b.width - w) / 2, b.y + (b.height - Screen::fontHeight(kTextFont)) / 2,
                buttons[i], kTextFont, Screen::kSolid);
  }
}

int buttonAt(const Layout& l, int x, int y) {
  for (std::size_t i = 0; i < l.buttons.size(); ++i) {
    if (l.buttons[i].contains(x, y)) {
      return static_cast<int>(i) + 1;
    }
  }
  return 0;
}

// Waits for an answer: the number of the button chosen, or 0 when input ended first.
WORD answer(Environment& env, ServiceCall& call, Screen& screen, const Layout& l) {
  int pressed = 0;
  bool shown = false;
  const auto show = [&](bool on) {
    if (on != shown) {
      screen.invert(l.buttons[static_cast<std::size_t>(pressed - 1)], kCorner);
      shown = on;
    }
  };
  while (const auto input = env.nextInput(&call)) {
    using Kind = device::Input::Kind;
    if (input->kind == Kind::Key) {
      if (input->key == device::Key::Enter) {
        show(false);
        return 1;
      }
      if (input->key == device::Key::Escape) {
        show(false);
        return static_cast<WORD>(l.buttons.size());
      }
      continue;
    }
    const int at = buttonAt(l, input->x, input->y);
    if (input->kind == Kind::PenDown && at != 0) {
      show(false);
      pressed = at;
      show(true);
    } else if (pressed != 0 && input->kind == Kind::PenMove) {
      show(at == pressed);
    } else if (pressed != 0 && input->kind == Kind::PenUp) {
      show(false);
      if (at == pressed) {
        return static_cast<WORD>(pressed);
      }
      pressed = 0;
    }
  }
  show(false);
  return 0;
}

}  // namespace

void WINDISPLAYNOTICE(Environment& env, ServiceCall& call) {
  const machine::Memory& memory = call.machine().memory();
  if (call.pointer<void>(3).isNull()) {
    call.note("the first button is a null pointer; no notice shown");
    call.writeError(errors::kBadArgument);
    return;
  }
  std::string message;
  if (call.pointer<void>(1).isNull()) {
    call.note("the message is a null pointer; the notice has none");
  } else {
    message = memory.readText(call.pointer<void>(1), call.word(2));
  }
  std::vector<std::string> buttons{memory.readText(call.pointer<void>(3), call.word(4))};
  if (!call.pointer<void>(5).isNull() && call.word(6) != 0) {
    buttons.push_back(memory.readText(call.pointer<void>(5), call.word(6)));
  }
  const auto titlePtr = call.pointer<void>(7);
  std::string title;
  try {
    title = titlePtr.isNull() ? "" : memory.readCString(titlePtr);
  } catch (const machine::MachineFault&) {
    call.note("the title has no end");
    call.writeError(errors::kBadArgument);
    return;
  }
  call.note([&] { return "\"" + message + "\""; });
  if (buttons.size() == 1) {
    call.note("one button");
  }

  Screen screen(call.machine());
  const Layout l = layout(screen.bounds(), title, message, buttons);
  if (l.cut) {
    call.note("the message is longer than the display; its end is not shown");
  }
  const Screen::Saved under = screen.save(Screen::frameBox(Screen::kPopupFrame, l.box));
  draw(screen, l, title, buttons);
  WORD chosen = 0;
  {
    // Shown while it waits, also to a device that chooses its input by what is shown.
    struct Shown {
      Environment& env;
      ~Shown() { env.setNotice(std::nullopt); }
    } shown{env};
    env.setNotice(ShownNotice{title, message, l.buttons});
    chosen = answer(env, call, screen, l);
  }
  screen.restore(under);
  if (chosen == 0) {
    call.note("input ended before an answer");
    call.returnWord(0);
    call.writeError(errors::kNoInput);
    return;
  }
  call.note(
      [&] { return "button " + std::to_string(chosen) + " \"" + buttons[chosen - 1U] + "\""; });
  call.returnWord(chosen);
  call.writeError(0);
}

}  // namespace scribant::services
