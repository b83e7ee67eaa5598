#include "compiler/driver.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <utility>

#include "compiler/compilation.h"
#include "helpfile/helpfile.h"
#include "helpfile/huffman.h"
#include "host/dos/dosname.h"
#include "host/dos/program_options.h"

namespace orvex::compiler {
namespace {

constexpr char kStep[] = "  \x10 ";

struct Options {
  std::string source;
  std::string help;
  bool have_source = false;
  bool have_help = false;
  std::optional<std::string> text;
  int width = kDefaultWidth;
  bool debug = false;
  bool utf8 = false;
  bool usage = false;
  // The usage pages were asked for (no argument at all, or /?), rather than shown because
  // the command line is wrong.
  bool asked = false;
};

// Decimal value the way atoi reads it, kept within int.
int ParseWidth(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || (s[i] >= '\t' && s[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  long long value = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    value = std::min<long long>(value * 10 + (s[i] - '0'), static_cast<long long>(INT_MAX) + 1);
  }
  if (negative) value = -value;
  return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

Options ParseArguments(const std::vector<std::string>& args) {
  Options o;
  for (const std::string& arg : args) {
    // An absolute path ("/dir/file") is a file name, not an unknown option: options are
    // single words after the slash.
    const bool option =
        !arg.empty() && arg[0] == '/' &&
        (arg.find('/', 1) == std::string::npos || StartsIgnoreCase(arg, "/width=") ||
         StartsIgnoreCase(arg, "/debug") || StartsIgnoreCase(arg, "/text="));
    if (!option) {
      if (!o.have_source) {
        o.source = arg;
        o.have_source = true;
      } else if (!o.have_help) {
        o.help = arg;
        o.have_help = true;
      } else {
        o.usage = true;
      }
    } else if (arg == "/?") {
      o.usage = true;
      o.asked = true;
    } else if (StartsIgnoreCase(arg, "/width=")) {
      o.width = std::min(ParseWidth(std::string_view(arg).substr(7)), kMaxWidth);
    } else if (StartsIgnoreCase(arg, "/debug")) {
      o.debug = true;
    } else if (orvex::dos::EqualsIgnoreAsciiCase(arg, "/utf8")) {
      o.utf8 = true;
    } else if (StartsIgnoreCase(arg, "/text=")) {
      o.text = arg.substr(6);
    } else {
      o.usage = true;
    }
  }
  if (!o.have_source) o.usage = true;
  if (args.empty()) o.asked = true;
  return o;
}

bool SameExistingFile(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

// The two outputs are one file also when neither exists yet but both names lead to one
// place ("out.hlp", "./out.hlp"): the help file would overwrite the text file.
bool SameOutputFile(const std::string& a, const std::string& b) {
  if (SameExistingFile(a, b)) return true;
  if (a.empty() || b.empty()) return false;
  namespace fs = std::filesystem;
  auto place = [](const std::string& name, std::error_code& e) {
    const fs::path absolute = fs::absolute(name, e);
    return e ? fs::path() : fs::weakly_canonical(absolute, e);
  };
  std::error_code ea, eb;
  const fs::path pa = place(a, ea);
  const fs::path pb = place(b, eb);
  return !ea && !eb && pa == pb;
}

using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;
File NoFile() {
  return File(nullptr, std::fclose);
}
File OpenFile(const std::string& name, const char* mode) {
  return File(std::fopen(name.c_str(), mode), std::fclose);
}

// Writes text with DOS line ends; false on a write error.
bool WriteDosText(std::FILE* f, std::string_view text) {
  std::string chunk;
  chunk.reserve(1 << 17);
  std::size_t start = 0;
  while (start < text.size()) {
    chunk.clear();
    while (start < text.size() && chunk.size() < (1 << 16)) {
      std::size_t end = text.find('\n', start);
      if (end == std::string_view::npos) {
        chunk.append(text.substr(start));
        start = text.size();
      } else {
        chunk.append(text.substr(start, end - start));
        chunk += "\r\n";
        start = end + 1;
      }
    }
    if (std::fwrite(chunk.data(), 1, chunk.size(), f) != chunk.size()) return false;
  }
  return std::fflush(f) == 0;
}

bool WriteBytes(std::FILE* f, std::string_view bytes) {
  return std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size() && std::fflush(f) == 0;
}

// An intermediate file: a unique name in $TMPDIR (else /tmp), created at once.
struct TempFile {
  std::string name;
  File file = NoFile();
  bool created = false;

  bool Create() {
    const char* dir = std::getenv("TMPDIR");
    name = std::string(dir && *dir ? dir : "/tmp") + "/orvcompXXXXXX";
    const std::string pattern = name;
    const int fd = ::mkstemp(name.data());
    if (fd < 0) {
      name = pattern;  // the report shows the pattern that could not be created
      return false;
    }
    file.reset(::fdopen(fd, "w+b"));
    if (!file) {
      ::close(fd);
      ::unlink(name.c_str());
      return false;
    }
    created = true;
    return true;
  }
};

// An output file is written under a temporary name in its own folder and renamed into
// place once whole, so that a viewer that has it open never reads half of it. The file it
// replaces keeps its permissions (and owner, where allowed); a name that leads through
// symbolic links replaces the file they lead to. What is not a regular file (a device, a
// pipe) is written in place, as is.
class Output {
 public:
  explicit Output(std::string name) : name_(std::move(name)) {}
  ~Output() { Discard(); }
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  // The file to write, created empty; none when the output cannot be written.
  File Create() {
    Discard();
    target_ = name_;
    for (int links = 0; links < 40; ++links) {
      std::error_code error;
      if (!std::filesystem::is_symlink(target_, error)) break;
      const std::filesystem::path to = std::filesystem::read_symlink(target_, error);
      if (error) break;
      target_ = (std::filesystem::path(target_).parent_path() / to).string();
    }
    const std::filesystem::path target(target_);
    if (target.filename().empty()) return NoFile();
    mode_t mode = 0;
    struct stat st;
    const bool exists = ::stat(target_.c_str(), &st) == 0;
    // Another user's file keeps its owner only when written in place.
    const bool foreign = exists && st.st_uid != ::geteuid() && ::geteuid() != 0;
    if (exists && (!S_ISREG(st.st_mode) || foreign)) return OpenFile(name_, "wb");
    if (exists) {
      if (::access(target_.c_str(), W_OK) != 0) return NoFile();
      mode = st.st_mode & 07777;
    } else {
      const mode_t mask = ::umask(0);
      ::umask(mask);
      mode = 0666 & ~mask;
    }
    const std::string folder = target.has_parent_path() ? target.parent_path().string() : ".";
    temp_ = folder + "/." + target.filename().string() + ".XXXXXX";
    const int fd = ::mkstemp(temp_.data());
    if (fd < 0) {
      // No new file beside it (a folder we may not write to, a name at the length limit):
      // written in place, as far as that goes.
      temp_.clear();
      return OpenFile(name_, "wb");
    }
    ::fchmod(fd, mode);
    if (exists && ::fchown(fd, st.st_uid, st.st_gid) != 0) {
      // Kept as ours: only the owner of the file it replaces could not be given back.
    }
    File file(::fdopen(fd, "wb"), std::fclose);
    if (!file) {
      ::close(fd);
      Discard();
    }
    return file;
  }
  // The file being written: the temporary one, or the name itself when written in place.
  const std::string& path() const { return temp_.empty() ? name_ : temp_; }
  // Puts the whole file in place; false when it could not be.
  bool Commit() {
    if (temp_.empty()) return true;
    if (::rename(temp_.c_str(), target_.c_str()) != 0) return false;
    temp_.clear();
    return true;
  }
  void Discard() {
    if (!temp_.empty()) ::unlink(temp_.c_str());
    temp_.clear();
  }

 private:
  std::string name_;
  std::string target_;
  std::string temp_;
};

class Run {
 public:
  Run(const Options& o, Console& c) : o_(o), console_(c), comp_(c) { comp_.utf8 = o.utf8; }
  int Go();

 private:
  void Say(std::string_view cp437) { console_.Write(cp437); }
  void Name(std::string_view name) { console_.WriteName(name); }
  void Label(std::string_view text) {
    Say(kStep);
    Say(text);
    console_.Flush();
  }
  void CannotOpen(const std::string& name) {
    Say("    . Cannot open '");
    Name(name);
    Say("'\n");
  }
  // "Error while writing file" names neither the file nor the reason: the error stream does.
  void WriteFailed(const std::string& name) {
    const int error = errno;
    Say("Failed\n    . Error while writing file\n");
    console_.WriteErrorName(name);
    console_.WriteError(std::string(": the file could not be written") +
                        (error != 0 ? std::string(" (") + std::strerror(error) + ")" : "") + "\n");
  }
  void Compile();
  void Check(File& help);
  bool RemoveOutput(const std::string& name);

  const Options& o_;
  Console& console_;
  Compilation comp_;
  bool ok_ = true;
  std::string source_path_;
  std::string help_;
  std::unique_ptr<Output> help_out_;
  TempFile preprocessed_file_;
  TempFile resolved_file_;
};

bool Run::RemoveOutput(const std::string& name) {
  // A failed run never takes the source with it, however the names were written, nor a
  // folder, device or pipe of that name (a symbolic link goes, not what it points to).
  if (SameExistingFile(name, source_path_)) return false;
  struct stat st;
  if (::lstat(name.c_str(), &st) != 0 || !(S_ISREG(st.st_mode) || S_ISLNK(st.st_mode))) {
    return false;
  }
  return ::unlink(name.c_str()) == 0;
}

void Run::Compile() {
  using orvex::dos::EqualsIgnoreAsciiCase;
  help_ = o_.have_help ? o_.help : o_.source.substr(0, o_.source.find('.')) + ".HLP";
  help_out_ = std::make_unique<Output>(help_);
  source_path_ = orvex::dos::FindDosName(o_.source);

  // Names clash when equal as written (letter case ignored) or when they are one file.
  auto clash = [this](const std::string& output) {
    return EqualsIgnoreAsciiCase(o_.source, output) || SameExistingFile(source_path_, output);
  };
  if (clash(help_)) {
    Say("    . Source file and hypertext help file must have different file names\n");
    ok_ = false;
  } else if (o_.text && clash(*o_.text)) {
    Say("    . Source file and text help file must have different file names\n");
    ok_ = false;
  } else if (o_.text &&
             (EqualsIgnoreAsciiCase(*o_.text, help_) || SameOutputFile(*o_.text, help_))) {
    Say("    . Hypertext and text help files must have different file names\n");
    ok_ = false;
  }

  File source = NoFile();
  if (ok_) {
    source = OpenFile(source_path_, "rb");
    if (!source) {
      CannotOpen(o_.source);
      ok_ = false;
    }
  }
  if (ok_ && !preprocessed_file_.Create()) {
    CannotOpen(preprocessed_file_.name);
    ok_ = false;
  }

  std::string preprocessed;
  std::string resolved;
  if (ok_) {
    Say("\xFE Preprocessing source file ............. In progress\n");
    Label("Building index ...................... ");
    ok_ = comp_.CollectTopics(source.get(), o_.source);
    if (ok_) Say("Done\n");
  }
  if (ok_) {
    Label("Expanding macros .................... ");
    std::rewind(source.get());
    ok_ = comp_.Expand(source.get(), o_.source, preprocessed);
    if (ok_) Say("Done\n");
  }
  source.reset();
  if (ok_) {
    Label("Adding <Index> topic ................ ");
    comp_.AddIndexTopic(preprocessed);
  }
  if (preprocessed_file_.created) WriteDosText(preprocessed_file_.file.get(), preprocessed);
  if (ok_) {
    Label("Resolving links ..................... ");
    if (!resolved_file_.Create()) {
      Say("Failed\n");
      CannotOpen(resolved_file_.name);
      ok_ = false;
    } else {
      ok_ = comp_.ResolveLinks(preprocessed, resolved);
      WriteDosText(resolved_file_.file.get(), resolved);
    }
  }
  if (ok_) Say("  Preprocessing source file ............. Done\n");

  if (ok_ && o_.text) {
    Say("\xFE Creating text help file ............... ");
    console_.Flush();
    Output text_out(*o_.text);
    File text = text_out.Create();
    if (!text) {
      Say("Failed\n");
      CannotOpen(*o_.text);
      ok_ = false;
    } else {
      std::string out;
      comp_.WriteTextHelp(preprocessed, o_.width, out);
      errno = 0;
      if (!WriteDosText(text.get(), out) || std::fclose(text.release()) != 0 ||
          !text_out.Commit()) {
        WriteFailed(*o_.text);
        ok_ = false;
      } else {
        Say("Done\n");
      }
    }
  }
  preprocessed_file_.file.reset();
  std::string().swap(preprocessed);

  File help = NoFile();
  if (ok_) {
    Say("\xFE Compressing hypertext help file ....... ");
    console_.Flush();
    help = help_out_->Create();
    if (!help) {
      Say("Failed\n");
      CannotOpen(help_);
      ok_ = false;
    } else {
      std::string bytes(helpfile::kMagic);
      bytes += helpfile::CompressText(resolved);
      errno = 0;
      if (!WriteBytes(help.get(), bytes) || std::fclose(help.release()) != 0) {
        WriteFailed(help_);
        ok_ = false;
      } else {
        Say("Done\n");
      }
    }
  }
  resolved_file_.file.reset();
  std::string().swap(resolved);
  if (!o_.debug) {
    if (preprocessed_file_.created) ::unlink(preprocessed_file_.name.c_str());
    if (resolved_file_.created) ::unlink(resolved_file_.name.c_str());
  }
  help.reset();

  if (ok_) Check(help);
}

void Run::Check(File& help) {
  Say("\xFE Checking hypertext help file .......... In progress\n");
  Label("Suspicious source file lines ........ ");
  comp_.CheckSuspiciousLines();
  Label("Topic name length ................... ");
  comp_.CheckNameLength();
  Label("Special topics ...................... ");
  comp_.CheckSpecialTopics();
  Label("Duplicate topics .................... ");
  comp_.CheckDuplicates();

  std::string bytes;
  helpfile::DecodeTree tree;
  help = OpenFile(help_out_->path(), "r+b");
  bool loaded = false;
  if (help) {
    char buffer[1 << 16];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, help.get())) > 0) bytes.append(buffer, got);
    loaded = !std::ferror(help.get()) && helpfile::LoadTree(bytes, tree) == helpfile::Error::kNone;
  }
  if (!loaded) {
    CannotOpen(help_);
    ok_ = false;
    return;
  }
  Label("Invalid previous/next topics ........ ");
  comp_.CheckChains();
  Label("Invalid links ....................... ");
  if (!comp_.CheckLinks(tree, bytes)) {
    ok_ = false;
    return;
  }
  Label("Help window size .................... ");
  comp_.CheckWindowSize(o_.width);

  Say("  Checking hypertext help file .......... Done\n");
  Say("\xFE Indexing hypertext help file .......... ");
  console_.Flush();
  std::vector<helpfile::TopicEntry> entries(comp_.order.size());
  for (std::size_t n = 0; n < entries.size(); ++n) {
    const Topic& t = comp_.ByNumber(static_cast<int>(n));
    helpfile::TopicEntry& e = entries[n];
    e.name = t.name;
    e.offset = t.offset;
    e.bit_count = t.bit_count;
    e.next = static_cast<std::int16_t>(t.next);
    e.previous = static_cast<std::int16_t>(t.previous);
  }
  const std::string index = helpfile::IndexBytes(entries, static_cast<std::int32_t>(bytes.size()));
  errno = 0;
  if (std::fseek(help.get(), 0, SEEK_END) != 0 || !WriteBytes(help.get(), index) ||
      std::fclose(help.release()) != 0 || !help_out_->Commit()) {
    WriteFailed(help_);
    ok_ = false;
    return;
  }
  Say("Done\n");
}

int Run::Go() {
  Compile();
  if (ok_) {
    Say("\nHypertext help file '");
    Name(help_);
    Say("' generated...\n");
    if (o_.text) {
      Say("     Text help file '");
      Name(*o_.text);
      Say("' generated...\n");
    }
  } else {
    Say("\nHypertext help file '");
    Name(help_);
    Say("' NOT generated...\n");
    if (help_out_) help_out_->Discard();
    RemoveOutput(help_);
    if (o_.text) {
      Say("     Text help file '");
      Name(*o_.text);
      Say("' NOT generated...\n");
      RemoveOutput(*o_.text);
    }
  }
  if (o_.debug && preprocessed_file_.created) {
    Say("\nIntermediate files : \n");
    Name(preprocessed_file_.name);
    Say("\n");
    if (resolved_file_.created) {
      Name(resolved_file_.name);
      Say("\n");
    }
  }
  console_.Flush();
  return ok_ ? 0 : 1;
}

constexpr char kBanner[] =
    "\nORVEX Help Compiler for ORVEX 4.0k"
    "\nBy the ORVEX Help team, 28-NOV-1998"
    "\nGenerates an hypertext help file for use with ORVEX.\n\n";

constexpr char kUsagePage1[] =
    "Usage : ORVCOMP <Source File> [Help File] [/TEXT=File] [/WIDTH=nn] [/DEBUG] [/?]\n\n"
    "        Source File  : Text file describing the different help windows\n"
    "        Help File    : Generated hypertext help file\n"
    "                       (default : <Source File>.HLP)\n"
    "        /TEXT=File   : Generates also the text help file 'File'\n"
    "        /WIDTH=nn    : Checks if help windows are no larger than nn characters\n"
    "                       (default : 72, max : 132)\n"
    "        /DEBUG       : Keeps intermediate files\n"
    "        /?           : Displays this help\n\n";

constexpr char kHitAnyKey[] = "\nHit any key to continue (<ESC> to quit) ...\n";

// The last note is 80 characters without a line end: the console wraps it.
constexpr char kUsagePage2[] =
    "In the source file, each help window is of form :\n\n"
    "\xDA\xC4\xC4 (1st column of each line)\n"
    "\x1F\n"
    ";Anything with a semicolon in the 1st column is a comment\n"
    "<help topic>Help window title (name and title of the help window)\n"
    "[<<]<help topic>              (name of the previous window in chain)\n"
    "[>>]<help topic>              (name of the next window in chain)\n"
    "[kw]key word 1                (key words of the window : appear in the index)\n"
    "...\n"
    "[kw]key word n\n"
    "\nHelp text follows until the following help window.\n\n"
    "Hypertext reference : [..key word]<help topic> embedded in the text\n"
    "                      (if there is no key word, the title of the corresponding\n"
    "                      help window is used instead).\n\n"
    "Any line of the source file can be one of the following macros :\n"
    "[@include(File)]    : Includes the file 'File'\n\n"
    "Notes :\n"
    "- <Contents> is the default help window\n"
    "- [<<]<> instead of [<<]<help topic> means the previous topic in the source file"
    "- [>>]<> instead of [>>]<help topic> means the next topic in the source file\n";

void Banner(Console& c) {
  c.ClearScreen();
  c.Write(kBanner);
}

void Usage(Console& c) {
  c.Write(kUsagePage1);
  c.Write(kHitAnyKey);
  c.Flush();
  if (c.ReadKey() == kEscapeKey) return;
  c.ClearScreen();
  c.Write(kUsagePage2);
  c.Flush();
}

// --help: the banner and both pages one after the other, for a pipe or a pager: no key is
// read, the screen is not cleared, and the wrapped note gets its own line end.
void LinuxHelp(Console& c) {
  std::string page2 = kUsagePage2;
  const std::string_view wrapped = "in the source file- [>>]";
  page2.insert(page2.find(wrapped) + std::string_view("in the source file").size(), "\n");
  c.Write(kBanner);
  c.Write(kUsagePage1);
  c.Write(page2);
  c.Flush();
}

}  // namespace

int RunCompiler(const std::vector<std::string>& args, Console& console) {
  switch (dos::FindStandardOption(args)) {
    case dos::StandardOption::kHelp:
      LinuxHelp(console);
      return 0;
    case dos::StandardOption::kVersion:
      console.Write(dos::VersionText("orvcomp"));
      console.Flush();
      return 0;
    case dos::StandardOption::kNone:
      break;
  }
  const Options options = ParseArguments(args);
  Banner(console);
  if (options.usage) {
    Usage(console);
    // Shown because the command line is wrong, the pages are a failure: nothing was built.
    return options.asked ? 0 : 1;
  }
  return Run(options, console).Go();
}

}  // namespace orvex::compiler
