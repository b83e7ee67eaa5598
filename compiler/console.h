// The console the compiler reports through: its own texts are code page 437 bytes, names
// from the command line or the file system are already in the terminal's encoding.
#pragma once

#include <deque>
#include <string>
#include <string_view>

namespace orvex::compiler {

// The Escape key as returned by ReadKey.
inline constexpr int kEscapeKey = 27;

class Console {
 public:
  virtual ~Console() = default;

  // Program text and text from help sources: code page 437 bytes.
  virtual void Write(std::string_view cp437) = 0;
  // A name from the command line or the file system.
  virtual void WriteName(std::string_view name) = 0;
  // Code page 437 text for the standard error stream.
  virtual void WriteError(std::string_view cp437) = 0;
  // A name from the command line or the file system, for the standard error stream.
  virtual void WriteErrorName(std::string_view name) = 0;
  virtual void Flush() = 0;
  virtual void ClearScreen() = 0;
  // One key without echo; Escape (27) when no more input can come.
  virtual int ReadKey() = 0;
};

// Standard output and the terminal: clears only a terminal, reads a key in raw mode on a
// terminal and one byte of standard input otherwise.
class TerminalConsole : public Console {
 public:
  TerminalConsole();
  ~TerminalConsole() override;
  void Write(std::string_view cp437) override;
  void WriteName(std::string_view name) override;
  void WriteError(std::string_view cp437) override;
  void WriteErrorName(std::string_view name) override;
  void Flush() override;
  void ClearScreen() override;
  int ReadKey() override;

 private:
  std::string pending_;
};

// Records the exact UTF-8 output and answers ReadKey from scripted keys (Escape once they
// run out).
class CapturingConsole : public Console {
 public:
  explicit CapturingConsole(std::deque<int> keys = {}) : keys_(std::move(keys)) {}
  void Write(std::string_view cp437) override;
  void WriteName(std::string_view name) override;
  void WriteError(std::string_view cp437) override;
  void WriteErrorName(std::string_view name) override;
  void Flush() override { ++flushes_; }
  void ClearScreen() override { ++clears_; }
  int ReadKey() override;

  const std::string& output() const { return output_; }
  const std::string& error() const { return error_; }
  int clears() const { return clears_; }
  int flushes() const { return flushes_; }
  int keys_read() const { return keys_read_; }

 private:
  std::deque<int> keys_;
  std::string output_;
  std::string error_;
  int clears_ = 0;
  int flushes_ = 0;
  int keys_read_ = 0;
};

}  // namespace orvex::compiler
