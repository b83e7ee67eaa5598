// What the terminal's terminfo entry says, read through the system's terminfo library: the
// one place the front end asks about the terminal's capabilities (colours, scrolling, keys).
#pragma once

#include <memory>
#include <string>

namespace orvex::host {

class Terminfo {
 public:
  // The entry named term (TERM's value). Unknown (nothing found, no name, or a name that
  // looks like a path) gives an entry that says nothing.
  explicit Terminfo(const char* term);
  ~Terminfo();
  Terminfo(Terminfo&&) noexcept;
  Terminfo& operator=(Terminfo&&) noexcept;
  Terminfo(const Terminfo&) = delete;
  Terminfo& operator=(const Terminfo&) = delete;

  bool known() const { return entry_ != nullptr; }
  // By capability name ("colors", "bce", "csr", ...): a number or -1, a flag, a string or ""
  // (absent or cancelled), padding ("$<5>") left out.
  int Number(const char* name) const;
  bool Flag(const char* name) const;
  std::string String(const char* name) const;

  // A string capability with its parameters filled in, padding left out; "" for "".
  static std::string Format(const std::string& capability, int p1, int p2 = 0);

 private:
  void* entry_ = nullptr;  // the library's TERMINAL
};

}  // namespace orvex::host
