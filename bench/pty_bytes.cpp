// orvex-pty-bytes: what a full-screen program writes to its terminal for one key, and how
// soon. The program runs in a pseudo-terminal of the given size; the steps are sent one at a
// time, each once the output has been quiet for a while, and for each the bytes written in
// answer and the time to the first of them are counted.
//
//   orvex-pty-bytes [-s COLSxROWS] [-t TERM] [-q QUIET_MS] [-a] STEP... -- PROGRAM [ARG...]
//
// Bare, the pseudo-terminal answers nothing the program asks. With -a, the program's output
// is played into a terminal emulator (libvterm) of the same size, and what the emulator
// answers (to questions about its modes, its position, ...) goes back to the program.
//
// A STEP is KEYS or COUNTxKEYS (KEYS sent COUNT times, each counted), with "!" before it for a
// step that is sent but not reported (to bring the program where the measure starts). KEYS
// takes C escapes: \e, \r, \n, \t, \\, \xHH. One line per reported step: bytes per press
// (median, least, most) and the median time from the key to the first byte.
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#if ORVEX_PTY_VTERM
#include <vterm.h>
#endif

namespace {

using Clock = std::chrono::steady_clock;

struct Step {
  std::string text;  // as given, for the report
  std::string keys;
  int count = 1;
  bool quiet = false;  // sent, not reported
};

std::string Unescape(const std::string& in) {
  std::string out;
  for (std::size_t i = 0; i < in.size(); ++i) {
    if (in[i] != '\\' || i + 1 == in.size()) {
      out += in[i];
      continue;
    }
    char c = in[++i];
    if (c == 'e') {
      out += '\x1b';
    } else if (c == 'r') {
      out += '\r';
    } else if (c == 'n') {
      out += '\n';
    } else if (c == 't') {
      out += '\t';
    } else if (c == 'x' && i + 2 < in.size()) {
      out += static_cast<char>(std::strtol(in.substr(i + 1, 2).c_str(), nullptr, 16));
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

int g_master = -1;

#if ORVEX_PTY_VTERM
VTerm* g_vterm = nullptr;  // the terminal that answers, with -a

void Answer(const char* bytes, std::size_t size) {
  if (g_vterm == nullptr) return;
  vterm_input_write(g_vterm, bytes, size);
  char reply[1024];
  while (std::size_t n = vterm_output_read(g_vterm, reply, sizeof reply)) {
    if (write(g_master, reply, n) < 0) return;
  }
}
#else
void Answer(const char*, std::size_t) {}
#endif

// Reads until the output has been quiet for quiet_ms; answers the bytes read and sets first
// to when the first of them came (or leaves it).
std::size_t Drain(int quiet_ms, Clock::time_point* first) {
  std::size_t total = 0;
  char buffer[65536];
  while (true) {
    struct pollfd p = {g_master, POLLIN, 0};
    if (poll(&p, 1, quiet_ms) <= 0) return total;
    ssize_t n = read(g_master, buffer, sizeof buffer);
    if (n <= 0) return total;
    if (total == 0 && first != nullptr) *first = Clock::now();
    total += static_cast<std::size_t>(n);
    Answer(buffer, static_cast<std::size_t>(n));
  }
}

void Usage() {
  std::fprintf(stderr,
               "usage: orvex-pty-bytes [-s COLSxROWS] [-t TERM] [-q QUIET_MS] [-a] STEP... -- "
               "PROGRAM [ARG...]\n  STEP: KEYS, COUNTxKEYS, or !STEP (sent, not reported)\n"
               "  -a: a terminal emulator answers the program's questions\n");
}

}  // namespace

int main(int argc, char** argv) {
  int columns = 80, rows = 25, quiet_ms = 150;
  const char* term = "xterm-256color";
  bool answer = false;
  std::vector<Step> steps;
  int at = 1;
  for (; at < argc && std::strcmp(argv[at], "--") != 0; ++at) {
    std::string arg = argv[at];
    if (arg == "-s" && at + 1 < argc) {
      if (std::sscanf(argv[++at], "%dx%d", &columns, &rows) != 2) return Usage(), 2;
    } else if (arg == "-t" && at + 1 < argc) {
      term = argv[++at];
    } else if (arg == "-q" && at + 1 < argc) {
      quiet_ms = std::atoi(argv[++at]);
    } else if (arg == "-a") {
      answer = true;
    } else {
      Step step;
      step.text = arg;
      std::string rest = arg;
      if (!rest.empty() && rest[0] == '!') {
        step.quiet = true;
        rest.erase(0, 1);
      }
      std::size_t x = rest.find('x');
      if (x != std::string::npos && x > 0 && rest.find_first_not_of("0123456789") == x) {
        step.count = std::atoi(rest.substr(0, x).c_str());
        rest.erase(0, x + 1);
      }
      step.keys = Unescape(rest);
      steps.push_back(step);
    }
  }
  if (at + 1 >= argc || steps.empty()) return Usage(), 2;
#if ORVEX_PTY_VTERM
  if (answer) {
    g_vterm = vterm_new(rows, columns);
    vterm_set_utf8(g_vterm, 1);
    vterm_screen_reset(vterm_obtain_screen(g_vterm), 1);
  }
#else
  if (answer) {
    std::fprintf(stderr, "orvex-pty-bytes: built without libvterm, -a is not available\n");
    return 2;
  }
#endif
  struct winsize ws = {};
  ws.ws_col = static_cast<unsigned short>(columns);
  ws.ws_row = static_cast<unsigned short>(rows);
  pid_t pid = forkpty(&g_master, nullptr, nullptr, &ws);
  if (pid < 0) return std::perror("forkpty"), 1;
  if (pid == 0) {
    setenv("TERM", term, 1);
    unsetenv("COLORTERM");
    execvp(argv[at + 1], argv + at + 1);
    _exit(127);
  }
  std::size_t start = Drain(std::max(quiet_ms, 500), nullptr);
  std::printf("%s at %dx%d, TERM=%s%s: %zu bytes to start\n", argv[at + 1], columns, rows, term,
              answer ? " (answered)" : "", start);
  for (const Step& step : steps) {
    std::vector<std::size_t> bytes;
    std::vector<double> latency;
    for (int i = 0; i < step.count; ++i) {
      Clock::time_point sent = Clock::now(), first = sent;
      if (write(g_master, step.keys.data(), step.keys.size()) < 0) break;
      std::size_t n = Drain(quiet_ms, &first);
      bytes.push_back(n);
      if (n > 0) latency.push_back(std::chrono::duration<double, std::milli>(first - sent).count());
    }
    if (step.quiet || bytes.empty()) continue;
    std::vector<std::size_t> sorted = bytes;
    std::sort(sorted.begin(), sorted.end());
    std::sort(latency.begin(), latency.end());
    std::printf("%-24s x%-4d bytes median %zu, least %zu, most %zu; first byte after %.3f ms\n",
                step.text.c_str(), step.count, sorted[sorted.size() / 2], sorted.front(),
                sorted.back(), latency.empty() ? 0.0 : latency[latency.size() / 2]);
  }
  kill(pid, SIGTERM);
  Drain(100, nullptr);
  waitpid(pid, nullptr, 0);
  return 0;
}
