// A fuzz target's own folder under /tmp, made on the first call and removed when the run
// ends: it becomes the current folder, with TMPDIR pointing to a "tmp" inside it, so that
// whatever a run writes stays there.
#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

inline std::string& PrivateFolderPath() {
  static std::string path;
  return path;
}

// True on the first call, when the folder was just made (the caller may put files in it).
inline bool EnterPrivateFolder(const char* name) {
  std::string& path = PrivateFolderPath();
  if (!path.empty()) return false;
  std::string templ = std::string("/tmp/fuzz-") + name + "-XXXXXX";
  if (!::mkdtemp(templ.data())) std::abort();
  path = templ;
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(PrivateFolderPath(), ignored);
  });
  std::filesystem::current_path(path);
  std::filesystem::create_directory("tmp");
  ::setenv("TMPDIR", (path + "/tmp").c_str(), 1);
  return true;
}
