/*
 * Supplies the viewer's usage text and turns its one file argument into an absolute, normalised
 * help file path by string work alone.
 */
#include "viewer/command_line.h"

#include <climits>
#include <vector>

namespace orvex::viewer {

const std::string& UsageText() {
  // Built on the first call and kept for the rest of the program, so the returned reference stays
  // valid.
  static const std::string text =
      "\nORVEX Help File Viewer for ORVEX 4.0k"
      "\nBy the ORVEX Help team, 28-NOV-1998"
      "\nDisplays a ORVEX hypertext help file.\n\n"
      "Usage : ORVIEW <Help File> [/?]\n\n"
      "        Help File : ORVEX Help file to view (default extension : .HLP)\n"
      "        /?        : Displays this help\n\n";
  return text;
}

bool WantsUsage(int argc, const char* const* argv) {
  // argv[1] is read only when argc is 2, because || stops evaluating once argc != 2 is true.
  return argc != 2 || std::string_view(argv[1]) == "/?";
}

std::optional<std::string> HelpFilePath(std::string_view argument,
                                        std::string_view currentDirectory) {
  if (argument.empty()) return std::nullopt;
  std::string joined;
  // A relative argument is placed under currentDirectory, while an absolute one ignores it.
  if (argument.front() != '/') {
    joined = currentDirectory;
    joined += '/';
  }
  joined += argument;
  std::vector<std::string_view> parts;
  std::string_view rest = joined;
  // For "../docs/foo" in /home/u/x, the parts are home, u and x, then x is popped, then docs and
  // foo follow, giving /home/u/docs/foo.HLP below.
  while (!rest.empty()) {
    const std::size_t slash = rest.find('/');
    const std::string_view part = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    if (part.empty() || part == ".") continue;
    // A ".." at the root is dropped, so "/.." stays at the root.
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  std::string path;
  for (std::string_view part : parts) {
    path += '/';
    path += part;
  }
  if (path.empty() || argument.back() == '/') path += '/';
  // The '.' test covers the whole path, so a dot in any folder name also stops the extension.
  if (path.find('.') == std::string::npos) path += ".HLP";
  // The system's limit stands in for the 260 characters of a DOS path.
  if (path.size() >= PATH_MAX) return std::nullopt;
  return path;
}

}  // namespace orvex::viewer
