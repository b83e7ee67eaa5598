// The viewer's command line: the usage page and the help file name made a full path.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvex::viewer {

// The usage page, byte for byte.
const std::string& UsageText();
// The refusal of a name that cannot be a file name.
inline constexpr std::string_view kInvalidFileName = "Invalid file name\n\n";

// The arguments call for the usage page: not exactly one, or "/?".
bool WantsUsage(int argc, const char* const* argv);

// The argument as a full path: absolute against currentDirectory, "." and ".." resolved
// without touching the file system, "/" kept, a trailing "/" kept; ".HLP" appended when the
// result holds no "." at all. Nothing for an empty name or a path longer than the system's
// limit.
std::optional<std::string> HelpFilePath(std::string_view argument,
                                        std::string_view currentDirectory);

}  // namespace orvex::viewer
