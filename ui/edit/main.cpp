// orvex-edit: a small full-screen editor of DOS text files, built only on the library. One
// window filling the terminal with an editable text zone and two push buttons; closing with
// unsaved changes asks first, and a failed save leaves the file on the disk as it was.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

#include "host/dos/codepage.h"
#include "host/dos/program_options.h"
#include "platform/vocabulary.h"
#include "ui/edit/editor.h"

namespace {

using orvex::edit::Editor;
using orvex::edit::EditorApplication;

const char kUsage[] =
    "orvex-edit: a full-screen editor of DOS text files.\n"
    "\n"
    "Usage: orvex-edit FILE\n"
    "       orvex-edit /?     shows this page (also --help)\n"
    "       orvex-edit --version\n"
    "\n"
    "FILE is opened in a window filling the terminal, which follows every resize; a\n"
    "terminal smaller than 40 x 10 shows a note with that size instead. A file that\n"
    "does not exist opens empty and is created by the first save.\n"
    "\n"
    "Saved files are DOS text files: every line ends with CR LF, tabs become spaces\n"
    "(tab stops every 8 columns) and blanks at the ends of lines are dropped. A line\n"
    "holds 255 characters, or as many as the longest line of the file up to 4096; a\n"
    "file with a longer line, or with zero bytes in its text, is not opened, so that\n"
    "nothing of it is lost on saving.\n"
    "\n"
    "Keys: F1 shows the manual; F2 or Alt+S saves; Alt+C, Escape, Alt+F4 or the close\n"
    "box closes and asks whether to save unsaved changes. Shift with the moving keys\n"
    "selects, Ctrl+Insert or Ctrl+C copies, Shift+Delete or Ctrl+X cuts, Shift+Insert\n"
    "or Ctrl+V pastes (the cursor stays before the text), Insert switches between\n"
    "inserting and overwriting, Ctrl+Y deletes a line. The mouse places the cursor,\n"
    "selects and presses the buttons; its wheel scrolls. A paste from the terminal is\n"
    "inserted as it is, as if typed. After every command the keys go to the text\n"
    "again. Terminals keep some keys for themselves (xterm: Shift+Insert pastes its\n"
    "own selection; rxvt-unicode: Alt+S searches): Ctrl+V and F2 always work. F1,\n"
    "topic \"Terminals and their keys\", lists which terminal keeps which.\n"
    "\n"
    "When the terminal goes away (its window closed, a connection dropped), unsaved\n"
    "changes are written beside the file as FILE.save (FILE.save.1, ... when that\n"
    "exists), never over the file, and standard error says where.\n"
    "\n"
    "Exit code: 0 when the editor ends normally or this page was asked for, 1 when\n"
    "the file cannot be opened, the command line holds more than one name or there\n"
    "is no terminal.\n";

// The compiled manual: beside the program, else in the build tree above its bin folder, else
// where an install puts it (share/orvex/help beside the program's bin folder).
std::string ManualPath() {
  std::array<char, 4096> buffer{};
  const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  std::string folder = n > 0 ? std::string(buffer.data(), static_cast<std::size_t>(n)) : "";
  folder.erase(folder.rfind('/') == std::string::npos ? 0 : folder.rfind('/') + 1);
  if (folder.empty()) folder = "./";
  for (const std::string& candidate : {folder + "manual.hlp", folder + "../manual.hlp",
                                       folder + "../share/orvex/help/orvex.hlp"}) {
    struct stat info {};
    if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode)) return candidate;
  }
  return folder + "manual.hlp";
}

}  // namespace

int main(int argc, char** argv) {
  if (orvex::dos::AnswerStandardOption(argc, argv, "orvex-edit", kUsage)) return 0;
  // Shown because the command line holds more than one name, the usage page is a failure.
  if (orvex::dos::UsageAsked(argc, argv)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (argc > 2) {
    std::fputs(kUsage, stderr);
    return 1;
  }
  const std::string fileName = argv[1];
  const orvex::edit::FileCheck check = orvex::edit::CheckFile(fileName);
  if (!check.error.empty()) {
    std::fprintf(stderr, "orvex-edit: \"%s\" cannot be opened: %s.\n",
                 orvex::dos::NameToUtf8(fileName).c_str(), check.error.c_str());
    return 1;
  }
  if (const std::string missing = orvex::dos::MissingTerminal("orvex-edit"); !missing.empty()) {
    std::fputs(missing.c_str(), stderr);
    return 1;
  }
  EditorApplication application(orvex::kEnglish);
  application.Start();
  std::string error;
  bool built = false;
  {
    Editor instance(application, fileName, std::max(orvex::edit::kLineLength, check.longestLine),
                    &ManualPath);
    built = instance.Build(check.exists, error);
    if (built) {
      instance.Run();
    } else {
      application.Quit();
    }
  }
  if (!built) {
    std::fprintf(stderr, "orvex-edit: \"%s\" cannot be opened: %s.\n",
                 orvex::dos::NameToUtf8(fileName).c_str(), error.c_str());
    return 1;
  }
  return 0;
}
