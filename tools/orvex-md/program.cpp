/*
 * Turns command-line arguments into one help source: options are parsed, the Markdown files are
 * read in order, converted by ConvertMarkdown, and the result goes first to a temporary file
 * beside SOURCE. With --compile, RunCompiler builds the help file from that temporary file before
 * it is renamed onto SOURCE. SOURCE is replaced only after every earlier step succeeded, so a
 * failed read, conversion or compile leaves any existing SOURCE as it was.
 */
#include "tools/orvex-md/program.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "compiler/driver.h"
#include "host/dos/codepage.h"
#include "host/dos/program_options.h"
#include "tools/orvex-md/markdown.h"

namespace orvex::md {
namespace {

namespace fs = std::filesystem;

constexpr char kUsage[] =
    "Usage: orvex-md [--width N] [--compile HELPFILE] SOURCE FILE.md...\n"
    "Turns Markdown files (CommonMark with GitHub tables) into one help source in UTF-8\n"
    "for orvcomp /UTF8: every heading a topic, a Contents topic listing them all.\n"
    "\n"
    "  SOURCE              the help source to write\n"
    "  FILE.md...          the Markdown files, in the order of the help\n"
    "  --width N           widest line of the help window (default 72, at most 132,\n"
    "                      at least 20)\n"
    "  --compile HELPFILE  also compiles SOURCE into HELPFILE with orvcomp's report\n"
    "  --help, --version   this page; the version\n"
    "\n"
    "Characters that code page 437 lacks, code lines wider than the window and links\n"
    "to no heading are listed. Exit code 0 when SOURCE was written (and compiled).\n";

// Quotes a name for messages: the text from dos::NameToUtf8 between single quotes.
std::string Shown(const std::string& name) {
  std::string shown = "'";
  shown += dos::NameToUtf8(name);
  shown += '\'';
  return shown;
}

// Two names of one file: the same as written, or the same existing file.
bool SameFile(const std::string& a, const std::string& b) {
  // std::filesystem::equivalent with an error code yields false when either file is missing, so
  // the last line also compares normalized absolute paths; "out.src" and "./out.src" then match
  // even before out.src exists.
  if (a == b) return true;
  std::error_code ec;
  if (fs::equivalent(a, b, ec)) return true;
  return fs::absolute(a, ec).lexically_normal() == fs::absolute(b, ec).lexically_normal();
}

bool ReadWhole(const std::string& name, std::string& bytes) {
  std::error_code ec;
  // Directories are refused here rather than left to the stream to open.
  if (fs::is_directory(name, ec)) return false;
  std::ifstream in(name, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  bytes = s.str();
  // Only badbit counts as a read failure; an empty file gives an empty string and succeeds.
  return !in.bad();
}

// Writes bytes to a new file beside target; its name, or "" after a failure.
std::string WriteBeside(const std::string& target, const std::string& bytes) {
  // The temporary file sits in the target's own folder so the later rename stays within one file
  // system.
  fs::path folder = fs::path(target).parent_path();
  std::string pattern = ((folder.empty() ? fs::path(".") : folder) / ".orvex-md-XXXXXX").string();
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0) return "";
  // umask can only be read by setting it, so it is set to 0 and restored at once.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  // mkstemp creates the file as 0600; this gives the permissions an ordinary create would, e.g.
  // 0644 under umask 022.
  bool ok = ::fchmod(fd, 0666 & ~mask) == 0;
  for (std::size_t done = 0; ok && done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // A zero-byte write counts as a failure, so the loop cannot spin without progress.
    ok = n > 0;
    if (ok) done += static_cast<std::size_t>(n);
  }
  // Close is checked too, since write errors can surface only when the file is closed.
  ok = ::close(fd) == 0 && ok;
  if (!ok) {
    ::unlink(pattern.c_str());
    return "";
  }
  return pattern;
}

// Always returns exit code 1, so callers can write return Fail(...).
int Fail(std::ostream& err, const std::string& reason) {
  err << "orvex-md: " << reason << "\n";
  return 1;
}

}  // namespace

int RunOrvexMd(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
               compiler::Console& console) {
  int width = kDefaultWidth;
  std::string helpFile;
  bool compile = false;
  std::vector<std::string> names;
  // Cleared by "--", after which every argument, even one starting with '-', is a file name.
  bool options = true;
  // Asked for, the usage page is a success.
  if (args.empty()) {
    out << kUsage;
    return 0;
  }
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (options && (a == "--help" || a == "-h")) {
      out << kUsage;
      return 0;
    }
    if (options && a == "--version") {
      out << dos::VersionText("orvex-md");
      return 0;
    }
    if (options && a == "--") {
      options = false;
      continue;
    }
    // Takes an option's value either from the next argument ("--width 80") or after the '='
    // ("--width=80" gives "80"); it returns false only when the separate form has no argument
    // left.
    auto value = [&](const std::string& option, std::string& into) {
      if (a == option) {
        if (i + 1 >= args.size()) return false;
        into = args[++i];
        return true;
      }
      into = a.substr(option.size() + 1);
      return true;
    };
    if (options && (a == "--width" || a.rfind("--width=", 0) == 0)) {
      std::string text;
      if (!value("--width", text)) return Fail(err, "--width needs a number");
      char* end = nullptr;
      errno = 0;
      const long n = std::strtol(text.c_str(), &end, 10);
      // The whole text must be a number without overflow; values above kMaxWidth are clamped
      // rather than refused, e.g. 200 becomes 132.
      if (text.empty() || *end != '\0' || errno != 0 || n < kMinWidth) {
        return Fail(err, "--width must be a number of at least " + std::to_string(kMinWidth) +
                             ", not '" + dos::NameToUtf8(text) + "'");
      }
      width = n > kMaxWidth ? kMaxWidth : static_cast<int>(n);
      continue;
    }
    if (options && (a == "--compile" || a.rfind("--compile=", 0) == 0)) {
      if (!value("--compile", helpFile) || helpFile.empty()) {
        return Fail(err, "--compile needs the name of the help file");
      }
      compile = true;
      continue;
    }
    // A lone "-" is not an option and is taken as a name.
    if (options && a.size() > 1 && a[0] == '-') {
      return Fail(err, "unknown option " + Shown(a) + " (orvex-md --help shows the usage)");
    }
    names.push_back(a);
  }
  // SOURCE plus at least one Markdown file are needed.
  if (names.size() < 2) {
    err << kUsage;
    return 1;
  }
  const std::string& source = names[0];
  std::vector<MarkdownFile> files;
  for (std::size_t i = 1; i < names.size(); ++i) {
    // Checked before anything is written, so no Markdown file can be overwritten by an output.
    if (SameFile(names[i], source)) {
      return Fail(err, "the help source " + Shown(source) + " would replace the Markdown file " +
                           Shown(names[i]));
    }
    if (compile && SameFile(names[i], helpFile)) {
      return Fail(err, "the help file " + Shown(helpFile) + " would replace the Markdown file " +
                           Shown(names[i]));
    }
    MarkdownFile f;
    f.path = names[i];
    if (!ReadWhole(names[i], f.bytes)) return Fail(err, "cannot read " + Shown(names[i]));
    files.push_back(std::move(f));
  }
  if (compile && SameFile(source, helpFile)) {
    return Fail(err, "the help source and the help file must be different files");
  }
  const Conversion conversion = ConvertMarkdown(files, width);
  // topics counts the Contents topic, so kMostTopics headings are allowed and the message
  // subtracts one.
  if (conversion.topics > kMostTopics + 1) {
    return Fail(err, "the documents have " + std::to_string(conversion.topics - 1) +
                         " headings; a help file holds at most " + std::to_string(kMostTopics));
  }
  for (const std::string& note : conversion.notes) out << dos::NameToUtf8(note) << "\n";
  const std::string temporary = WriteBeside(source, conversion.source);
  if (temporary.empty()) return Fail(err, "cannot write " + Shown(source));
  if (compile) {
    // Flushed so the notes appear before the compiler's report on the console.
    out.flush();
    const int code = compiler::RunCompiler(
        {temporary, helpFile, "/WIDTH=" + std::to_string(width), "/UTF8"}, console);
    console.Flush();
    if (code != 0) {
      ::unlink(temporary.c_str());
      return Fail(err, "the help file " + Shown(helpFile) + " was not generated, so " +
                           Shown(source) + " was not written either");
    }
  }
  if (std::rename(temporary.c_str(), source.c_str()) != 0) {
    const std::string reason = std::strerror(errno);
    ::unlink(temporary.c_str());
    // The fresh help file is removed too, so it never stands beside an older SOURCE it was not
    // built from.
    if (compile) ::unlink(helpFile.c_str());
    return Fail(err, "cannot write " + Shown(source) + ": " + reason);
  }
  out << "orvex-md: " << dos::NameToUtf8(source) << " written: " << conversion.topics
      << " topics from " << files.size() << (files.size() == 1 ? " file" : " files") << "\n";
  return 0;
}

}  // namespace orvex::md
