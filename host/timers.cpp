/*
 * Keeps two things a wait for input needs to know. Timers holds deadlines by id in an ordered map,
 * and Limit shortens a wait so it never sleeps past the earliest one. FileWatches opens one
 * inotify descriptor on the first Add and watches each file's folder, not the file itself.
 * TakeEvents drains that descriptor and queues the id of every watch whose folder and file name
 * match an event. TakeChange hands the queued ids back oldest first, so the order is: poll fd(),
 * then TakeEvents, then TakeChange until it returns false.
 */
#include "host/timers.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

namespace orvex::host {

int Timers::Add(std::int64_t due_ms) {
  // Ids only grow, and Clear leaves last_id_ alone, so an id is not handed out twice.
  due_[++last_id_] = due_ms;
  return last_id_;
}

void Timers::Remove(int id) {
  due_.erase(id);
}

// A negative wait means no limit, so it gives way to the other: EarlierWait(-1, 30) is 30, and
// EarlierWait(50, 30) is 30.
int EarlierWait(int a, int b) {
  if (a < 0) return b;
  if (b < 0) return a;
  return std::min(a, b);
}

int Timers::Limit(int wait_ms, std::int64_t now) const {
  int limit = wait_ms;
  for (const auto& [id, due] : due_) {
    // A deadline already past counts as 0, and a distant one is capped to fit an int. With due
    // 1500 and now 1200 the result is 300, so a wait_ms of -1 becomes 300.
    const std::int64_t left = std::clamp<std::int64_t>(due - now, 0, INT_MAX);
    limit = EarlierWait(limit, static_cast<int>(left));
  }
  return limit;
}

FileWatches::~FileWatches() {
  if (fd_ >= 0) ::close(fd_);
}

int FileWatches::Add(const std::string& path) {
  // If opening fails, Add returns 0 and the next Add tries to open the descriptor again.
  if (fd_ < 0) fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd_ < 0) return 0;
  namespace fs = std::filesystem;
  // The name as given, and where a symbolic link leads: a compiler may write either.
  std::vector<fs::path> names = {fs::path(path)};
  std::error_code error;
  const fs::path target = fs::weakly_canonical(fs::absolute(path, error), error);
  // A relative name also differs from its absolute form, so it adds a second entry. The same
  // folder watched twice gets the same descriptor back from inotify.
  if (!error && target != fs::path(path).lexically_normal()) names.push_back(target);
  Watched watched;
  for (const fs::path& name : names) {
    // A bare file name is watched in the working folder.
    const fs::path folder = name.has_parent_path() ? name.parent_path() : fs::path(".");
    // Written and closed, or renamed into place; a file created anew is written too.
    const int wd = ::inotify_add_watch(fd_, folder.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO);
    // Only the file name is kept, to match the name an event carries. A folder that cannot be
    // watched is skipped, and Add succeeds if any one of them worked.
    if (wd >= 0) watched.places.emplace_back(wd, name.filename().string());
  }
  if (watched.places.empty()) return 0;
  watched.id = ++last_id_;
  watched_.push_back(std::move(watched));
  return last_id_;
}

void FileWatches::Remove(int id) {
  auto it =
      std::find_if(watched_.begin(), watched_.end(), [id](const Watched& w) { return w.id == id; });
  if (it == watched_.end()) return;
  for (const auto& place : it->places) {
    const int wd = place.first;
    const bool shared = std::any_of(watched_.begin(), watched_.end(), [&](const Watched& w) {
      return w.id != id && std::any_of(w.places.begin(), w.places.end(),
                                       [wd](const auto& other) { return other.first == wd; });
    });
    // One folder has one watch descriptor, shared by every file watched in it.
    if (!shared) ::inotify_rm_watch(fd_, wd);
  }
  watched_.erase(it);
  // A pending change for the removed id is dropped, so TakeChange never returns it.
  changed_.erase(std::remove(changed_.begin(), changed_.end(), id), changed_.end());
}

void FileWatches::TakeEvents() {
  if (fd_ < 0) return;
  // The alignment lets the records be read in place as inotify_event.
  alignas(struct inotify_event) char buffer[8192];
  for (;;) {
    const ssize_t n = ::read(fd_, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    // The descriptor is non-blocking, so an empty queue ends the loop with an error, and the loop
    // runs until that happens.
    if (n <= 0) return;
    for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(struct inotify_event)) <= n;) {
      const auto* event = reinterpret_cast<const struct inotify_event*>(buffer + at);
      // Each record is a header followed by len bytes of a name, padded with zero bytes.
      at += static_cast<ssize_t>(sizeof(struct inotify_event) + event->len);
      // An overflow means events were lost, so every watch is reported.
      const bool overflow = (event->mask & IN_Q_OVERFLOW) != 0;
      const std::string name = event->len > 0 ? std::string(event->name) : std::string();
      for (const Watched& w : watched_) {
        const bool hit =
            overflow || std::any_of(w.places.begin(), w.places.end(), [&](const auto& p) {
              return p.first == event->wd && p.second == name;
            });
        if (hit && std::find(changed_.begin(), changed_.end(), w.id) == changed_.end()) {
          changed_.push_back(w.id);
        }
      }
    }
  }
}

bool FileWatches::TakeChange(int& id) {
  if (changed_.empty()) return false;
  id = changed_.front();
  changed_.erase(changed_.begin());
  return true;
}

}  // namespace orvex::host
