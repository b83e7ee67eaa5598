/*
 * Decides where the viewer's help file comes from. It builds the help path folders from
 * environment values passed in, looks up a bare name in them with the .HLP default, and chooses
 * between the current folder and the help path. TakeTopicOption removes /TOPIC= options from an
 * argument list.
 */
#include "viewer/help_path.h"

#include <sys/stat.h>

#include "host/dos/dosname.h"
#include "viewer/command_line.h"

namespace orvex::viewer {
namespace {

bool IsSet(const char* value) {
  return value != nullptr && *value != '\0';
}

// Empty pieces are kept: "a::b" gives a, an empty piece and b, and an empty list gives one empty
// string.
std::vector<std::string> SplitPath(std::string_view list) {
  std::vector<std::string> parts;
  while (true) {
    const std::size_t colon = list.find(':');
    parts.emplace_back(list.substr(0, colon));
    if (colon == std::string_view::npos) break;
    list.remove_prefix(colon + 1);
  }
  return parts;
}

bool IsRegularFile(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

std::vector<std::string> HelpPathFolders(const char* orvexHelpPath, const char* xdgDataHome,
                                         const char* xdgDataDirs, const char* home) {
  std::vector<std::string> folders;
  if (IsSet(orvexHelpPath)) {
    // ORVEX_HELP_PATH replaces the XDG folders entirely, and its entries are kept as written,
    // relative ones included.
    for (std::string& folder : SplitPath(orvexHelpPath)) {
      if (!folder.empty()) folders.push_back(std::move(folder));
    }
    return folders;
  }
  // The XDG base folders are absolute by rule; anything else is ignored.
  const auto add = [&folders](const std::string& base) {
    if (!base.empty() && base.front() == '/') folders.push_back(base + "/orvex/help");
  };
  if (IsSet(xdgDataHome)) {
    add(xdgDataHome);
  } else if (IsSet(home)) {
    add(std::string(home) + "/.local/share");
  }
  for (const std::string& base :
       SplitPath(IsSet(xdgDataDirs) ? xdgDataDirs : "/usr/local/share:/usr/share")) {
    add(base);
  }
  return folders;
}

bool IsHelpPathName(std::string_view argument) {
  return !argument.empty() && argument.find('/') == std::string_view::npos;
}

std::optional<std::string> FindOnHelpPath(std::string_view name,
                                          const std::vector<std::string>& folders,
                                          std::string_view currentDirectory) {
  if (!IsHelpPathName(name)) return std::nullopt;
  std::string fileName(name);
  if (fileName.find('.') == std::string::npos) fileName += ".HLP";
  for (const std::string& folder : folders) {
    // A relative folder is made absolute against currentDirectory. A path over the system limit
    // skips the folder.
    std::optional<std::string> path = HelpFilePath(folder + "/" + fileName, currentDirectory);
    if (!path) continue;
    if (fileName.find('\\') == std::string::npos) *path = dos::FindDosName(*path);
    // The first folder holding a regular file of that name wins.
    if (IsRegularFile(*path)) return path;
  }
  return std::nullopt;
}

std::string ChooseHelpFile(std::string_view argument, const std::string& fullPath,
                           const std::vector<std::string>& folders,
                           std::string_view currentDirectory) {
  // An existing file at fullPath wins, and an argument holding '/' never goes to the help path.
  if (IsRegularFile(fullPath) || !IsHelpPathName(argument)) return fullPath;
  return FindOnHelpPath(argument, folders, currentDirectory).value_or(fullPath);
}

std::optional<std::string> TakeTopicOption(std::vector<std::string>& args) {
  static constexpr std::string_view kOption = "/TOPIC=";
  std::optional<std::string> topic;
  // Arguments are visited in order and topic is overwritten on each match, so the last one wins. A
  // bare "/TOPIC=" yields an empty name.
  std::erase_if(args, [&](const std::string& arg) {
    if (arg.size() < kOption.size() ||
        !dos::EqualsIgnoreAsciiCase(std::string_view(arg).substr(0, kOption.size()), kOption)) {
      return false;
    }
    topic = arg.substr(kOption.size());
    return true;
  });
  return topic;
}

}  // namespace orvex::viewer
