/*
 * Resolves a DOS-style path to an existing Linux file by tolerating backslashes and letter case.
 * FindDosName tries the name as written, then with every '\' turned into '/', and only then splits
 * the path at '/' and matches each component against its folder's entries through FindInFolder.
 * Empty, "." and ".." components are copied without a lookup. A single component that matches
 * nothing abandons the search, and the name is returned exactly as it was given.
 */
#include "dosname.h"

#include <dirent.h>
#include <sys/stat.h>

#include <memory>
#include <vector>

namespace orvex::dos {
namespace {

char FoldAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool Exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// The entry of dir whose name equals component ignoring ASCII case; exact match first.
bool FindInFolder(const std::string& dir, const std::string& component, std::string& found) {
  // An empty dir means the first component of a relative path, which is looked up in the current
  // folder.
  const std::string where = dir.empty() ? "." : dir;
  // The closedir deleter closes the directory stream on every return, including the early one on
  // an exact match.
  std::unique_ptr<DIR, int (*)(DIR*)> d(::opendir(where.c_str()), ::closedir);
  if (!d) return false;
  bool any = false;
  while (const dirent* e = ::readdir(d.get())) {
    const std::string_view n = e->d_name;
    if (n == component) {
      found = component;
      return true;
    }
    // Only the first case-insensitive match is kept, but the scan goes on, so an exact match later
    // in the folder still wins. For example, "Readme" among entries "README" and "Readme" gives
    // "Readme".
    if (!any && EqualsIgnoreAsciiCase(n, component)) {
      found = std::string(n);
      any = true;
    }
  }
  return any;
}

}  // namespace

bool EqualsIgnoreAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  }
  return true;
}

std::string FindDosName(std::string_view name) {
  std::string original(name);
  // A name with an embedded NUL cannot reach lstat whole through c_str, so it is returned
  // untouched.
  if (name.empty() || name.find('\0') != std::string_view::npos || Exists(original)) {
    return original;
  }
  std::string path(name);
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  if (Exists(path)) return path;

  std::vector<std::string> parts;
  std::string result;
  std::size_t pos = 0;
  if (path[0] == '/') {
    result = "/";
    pos = 1;
  }
  // Using '<=' turns a trailing slash into a final empty part: "a/b/" gives "a", "b" and "".
  while (pos <= path.size()) {
    std::size_t slash = path.find('/', pos);
    if (slash == std::string::npos) slash = path.size();
    parts.push_back(path.substr(pos, slash - pos));
    pos = slash + 1;
  }
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const std::string& part = parts[i];
    // These components are kept as written, so "a//b" stays "a//b" and ".." is left for the system
    // to resolve.
    if (part.empty() || part == "." || part == "..") {
      if (!part.empty()) result += part;
    } else {
      // result holds the components found so far, each followed by '/'.
      const std::string dir =
          result.size() > 1 && result.back() == '/' ? result.substr(0, result.size() - 1) : result;
      std::string found;
      // Returns the original name, backslashes included, so that the caller's open fails on the
      // name the user gave.
      if (!FindInFolder(dir, part, found)) return original;
      result += found;
    }
    if (i + 1 < parts.size()) result += '/';
  }
  return result;
}

}  // namespace orvex::dos
