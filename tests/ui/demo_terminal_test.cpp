// orvex-demo end to end: the program runs in a pseudo-terminal whose output is played into
// libvterm. The three framed windows show over the desktop, Alt+F6 and a click raise the right
// window, an idle demo costs almost no CPU and never wakes up, and closing all three ends it
// with exit code 0 and the terminal given back.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vterm.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>

#include "host/dos/codepage.h"

namespace {

constexpr int kRows = 25;
constexpr int kColumns = 80;

class DemoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vt_ = vterm_new(kRows, kColumns);
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    callbacks_ = {};
    callbacks_.settermprop = &DemoTest::SetProp;
    vterm_screen_set_callbacks(screen_, &callbacks_, this);
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_reset(screen_, 1);

    struct winsize ws = {};
    ws.ws_row = kRows;
    ws.ws_col = kColumns;
    pid_ = forkpty(&master_, nullptr, nullptr, &ws);
    ASSERT_GE(pid_, 0);
    if (pid_ == 0) {
      setenv("TERM", "xterm-256color", 1);
      setenv("COLORTERM", "truecolor", 1);
      execl(ORVEX_DEMO_PATH, ORVEX_DEMO_PATH, static_cast<char*>(nullptr));
      _exit(127);
    }
  }

  void TearDown() override {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
    vterm_free(vt_);
  }

  static int SetProp(VTermProp prop, VTermValue* value, void* user) {
    auto* self = static_cast<DemoTest*>(user);
    if (prop == VTERM_PROP_ALTSCREEN) self->altscreen_ = value->boolean;
    if (prop == VTERM_PROP_CURSORVISIBLE) self->cursorVisible_ = value->boolean;
    return 1;
  }

  void Read(int timeoutMs) {
    struct pollfd p = {master_, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) <= 0) return;
    char buffer[4096];
    ssize_t n = read(master_, buffer, sizeof buffer);
    if (n > 0) vterm_input_write(vt_, buffer, static_cast<std::size_t>(n));
  }
  bool Until(const std::function<bool()>& done) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      Read(50);
    }
    return true;
  }
  void Send(const std::string& bytes) {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // Screen cell from 1, as libvterm shows it.
  VTermScreenCell Cell(int column, int row) {
    VTermScreenCell cell;
    vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
    return cell;
  }
  std::string Row(int row) {
    std::string out;
    for (int column = 1; column <= kColumns; ++column) {
      char32_t c = Cell(column, row).chars[0];
      orvex::dos::AppendUtf8(out, c == 0 ? U' ' : c);
    }
    return out;
  }
  bool RowHas(int row, const std::string& text) { return Row(row).find(text) != std::string::npos; }
  std::uint32_t Background(int column, int row) {
    VTermColor color = Cell(column, row).bg;
    vterm_screen_convert_color_to_rgb(screen_, &color);
    return (color.rgb.red << 16) | (color.rgb.green << 8) | color.rgb.blue;
  }
  // The title rows show which window is active: white behind its title.
  bool TitleActive(int column, int row) { return Background(column + 10, row) == 0xFFFFFF; }
  long CpuTicks() {
    std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    long ticks = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
      if (i >= 14) ticks += std::stol(field);
    }
    return ticks;
  }
  // Times the program's main thread went to sleep of its own accord.
  long Switches() {
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    std::string line;
    while (std::getline(status, line)) {
      if (line.rfind("voluntary_ctxt_switches:", 0) == 0) return std::stol(line.substr(24));
    }
    return -1;
  }
  int Wait() {
    int status = 0;
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (waitpid(pid_, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > end) return -1;
      Read(20);
    }
    exited_ = true;
    for (int i = 0; i < 100; ++i) Read(10);
    return status;
  }

  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  VTermScreenCallbacks callbacks_;
  bool altscreen_ = false;
  bool cursorVisible_ = true;
  int master_ = -1;
  pid_t pid_ = -1;
  bool exited_ = false;
};

// Windows: First at (3, 2), Second at (20, 7), Third at (37, 12), each 40 x 12.
TEST_F(DemoTest, ThreeWindowsRaiseAndCloseBackToTheShell) {
  // The last row drawn is the shadow below Third.
  ASSERT_TRUE(Until([&] { return RowHas(12, "Third") && Background(50, 24) != 0x555555; }));
  EXPECT_TRUE(altscreen_);
  EXPECT_TRUE(RowHas(2, "First"));
  EXPECT_TRUE(RowHas(7, "Second"));
  EXPECT_TRUE(RowHas(12, "[]")) << "the active window's close box";
  EXPECT_TRUE(TitleActive(37, 12));
  EXPECT_FALSE(TitleActive(3, 2));
  // The shadow of Third darkens the desktop right of it and below it.
  EXPECT_EQ(Background(1, 25), 0x555555) << "desktop";
  EXPECT_NE(Background(78, 14), 0x555555) << "shadow column";
  EXPECT_NE(Background(50, 24), 0x555555) << "shadow row";

  // An idle demo sleeps in the input wait. Counted once the last polls after the first
  // frame are over, however busy the machine is.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  long before = CpuTicks();
  std::this_thread::sleep_for(std::chrono::seconds(3));
  long used = CpuTicks() - before;
  EXPECT_LE(used, 6) << "ticks of CPU in 3 s idle (2 % of a core, sanitizers included)";
  // It does not even wake up: no voluntary context switch while nothing comes.
  const long switches = Switches();
  std::this_thread::sleep_for(std::chrono::seconds(1));
  EXPECT_EQ(Switches() - switches, 0) << "wake-ups in 1 s idle";

  Send("\x1b[17;3~");  // Alt+F6: First comes to the top
  ASSERT_TRUE(Until([&] { return TitleActive(3, 2); }));
  EXPECT_FALSE(TitleActive(37, 12));
  // A press on Second's visible part raises it.
  Send("\x1b[<0;50;9M");
  Send("\x1b[<0;50;9m");
  ASSERT_TRUE(Until([&] { return TitleActive(20, 7); }));
  EXPECT_FALSE(TitleActive(3, 2));

  // Close box of Second (20, 7), then Alt+F4, then Escape.
  Send("\x1b[<0;20;7M");
  Send("\x1b[<0;20;7m");
  ASSERT_TRUE(Until([&] { return !RowHas(7, "Second"); }));
  Send("\x1b[1;3S");  // Alt+F4
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  Send("\x1b");
  int status = Wait();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_FALSE(altscreen_) << "the terminal is given back";
  EXPECT_TRUE(cursorVisible_);
}

TEST_F(DemoTest, ResizedTerminalShowsTheWindowsInTheirPlaces) {
  ASSERT_TRUE(Until([&] { return RowHas(12, "Third") && Background(50, 24) != 0x555555; }));
  // A smaller terminal: Third no longer fits and is cut, the others stay where they were.
  struct winsize ws = {};
  ws.ws_row = 15;
  ws.ws_col = 50;
  ASSERT_EQ(ioctl(master_, TIOCSWINSZ, &ws), 0);
  vterm_set_size(vt_, 15, 50);
  ASSERT_TRUE(Until([&] { return RowHas(2, "First") && RowHas(12, "│"); }));
  // Back to the full size: everything is repainted.
  ws.ws_row = kRows;
  ws.ws_col = kColumns;
  ASSERT_EQ(ioctl(master_, TIOCSWINSZ, &ws), 0);
  vterm_set_size(vt_, kRows, kColumns);
  ASSERT_TRUE(Until([&] { return RowHas(12, "Third") && RowHas(23, "┘"); }));
  for (int i = 0; i < 3; ++i) {
    Send("\x1b");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  int status = Wait();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_FALSE(altscreen_);
}

}  // namespace
