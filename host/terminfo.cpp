#include "host/terminfo.h"

#include <cstring>
#include <utility>

// The library's header defines a macro for every capability name: it comes last, and only
// here.
#include <term.h>

namespace orvex::host {

namespace {

// Padding is for terminals on slow serial lines that needed time after a command; the
// front end writes to terminals that do not.
std::string WithoutPadding(const char* text) {
  std::string out;
  for (const char* p = text; *p != '\0'; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* end = std::strchr(p + 2, '>');
      if (end != nullptr) {
        p = end;
        continue;
      }
    }
    out += *p;
  }
  return out;
}

// Makes entry the one the library's look-ups read, and puts the previous one back after.
class Current {
 public:
  explicit Current(void* entry) : previous_(set_curterm(static_cast<TERMINAL*>(entry))) {}
  ~Current() { set_curterm(previous_); }
  Current(const Current&) = delete;
  Current& operator=(const Current&) = delete;

 private:
  TERMINAL* previous_;
};

}  // namespace

Terminfo::Terminfo(const char* term) {
  if (term == nullptr || *term == '\0') return;
  if (std::strchr(term, '/') != nullptr || std::strcmp(term, ".") == 0 ||
      std::strcmp(term, "..") == 0) {
    return;
  }
  TERMINAL* previous = cur_term;
  int error = 0;
  // No file descriptor: only the entry is read, no terminal is looked at or changed.
  if (setupterm(term, -1, &error) == 0 && error == 1) {
    entry_ = cur_term;
  } else if (cur_term != previous && cur_term != nullptr) {
    del_curterm(cur_term);
  }
  set_curterm(previous);
}

Terminfo::~Terminfo() {
  if (entry_ != nullptr) del_curterm(static_cast<TERMINAL*>(entry_));
}

Terminfo::Terminfo(Terminfo&& other) noexcept : entry_(std::exchange(other.entry_, nullptr)) {}

Terminfo& Terminfo::operator=(Terminfo&& other) noexcept {
  std::swap(entry_, other.entry_);
  return *this;
}

int Terminfo::Number(const char* name) const {
  if (entry_ == nullptr) return -1;
  Current current(entry_);
  int value = tigetnum(name);
  return value < 0 ? -1 : value;
}

bool Terminfo::Flag(const char* name) const {
  if (entry_ == nullptr) return false;
  Current current(entry_);
  return tigetflag(name) > 0;
}

std::string Terminfo::String(const char* name) const {
  if (entry_ == nullptr) return {};
  Current current(entry_);
  const char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return {};
  return WithoutPadding(value);
}

std::string Terminfo::Format(const std::string& capability, int p1, int p2) {
  if (capability.empty()) return {};
  const char* value = tiparm(capability.c_str(), p1, p2);
  return value == nullptr ? std::string() : WithoutPadding(value);
}

}  // namespace orvex::host
