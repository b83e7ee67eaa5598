// Deadlines on the machine's clock that a wait for input must not sleep past, and the files
// whose new versions end a wait (inotify).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace orvex::host {

class Timers {
 public:
  // A deadline (machine clock, ms); ids from 1.
  int Add(std::int64_t due_ms);
  void Remove(int id);
  bool empty() const { return due_.empty(); }
  // How long a wait that may last wait_ms (negative: no limit) may sleep at now: never past
  // the earliest deadline (0 once one is due).
  int Limit(int wait_ms, std::int64_t now) const;
  void Clear() { due_.clear(); }

 private:
  std::map<int, std::int64_t> due_;
  int last_id_ = 0;
};

// The earlier of two waits (negative: no limit).
int EarlierWait(int a, int b);

// Files watched for a new version: written again (reported once the writer closed it) or
// replaced by a rename; a file removed is reported when it comes back. Watches the file's
// folder (and, for a symbolic link, its target's), so renames into place are seen.
class FileWatches {
 public:
  FileWatches() = default;
  ~FileWatches();
  FileWatches(const FileWatches&) = delete;
  FileWatches& operator=(const FileWatches&) = delete;

  // Ids from 1; 0 when the file's folder cannot be watched.
  int Add(const std::string& path);
  void Remove(int id);
  // The descriptor a wait polls, -1 while nothing is watched.
  int fd() const { return watched_.empty() ? -1 : fd_; }
  // Reads what came in, without waiting.
  void TakeEvents();
  // The next watch whose file has a new version; false when none.
  bool TakeChange(int& id);

 private:
  struct Watched {
    int id = 0;
    // (folder watch descriptor, file name in it)
    std::vector<std::pair<int, std::string>> places;
  };
  int fd_ = -1;
  int last_id_ = 0;
  std::vector<Watched> watched_;
  std::vector<int> changed_;  // ids, oldest first, each once
};

}  // namespace orvex::host
