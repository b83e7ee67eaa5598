// Help files found by name, the way manual pages are: `orview NAME` with no folder in NAME and
// no such file in the current folder looks in the folders of a help path. And /TOPIC=name,
// the topic to open instead of Contents.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvex::viewer {

// The folders searched, in order: ORVEX_HELP_PATH (folders separated by ':') when it is set
// and not empty; else $XDG_DATA_HOME/orvex/help (default ~/.local/share/orvex/help) and
// orvex/help under each folder of $XDG_DATA_DIRS (default /usr/local/share:/usr/share).
// Empty entries are skipped; so are relative ones of the XDG variables, which must be
// absolute. Null pointers are variables that are not set.
std::vector<std::string> HelpPathFolders(const char* orvexHelpPath, const char* xdgDataHome,
                                         const char* xdgDataDirs, const char* home);

// A name that may be looked up on the help path: not empty and holding no '/'.
bool IsHelpPathName(std::string_view argument);

// The first help file of that name in the folders: ".HLP" added when the name holds no '.',
// letter case ignored as for any help file name (a name with '\' is taken as written).
// Relative folders are taken against currentDirectory. Nothing when no folder holds one.
std::optional<std::string> FindOnHelpPath(std::string_view name,
                                          const std::vector<std::string>& folders,
                                          std::string_view currentDirectory);

// The file the viewer opens for its argument, given fullPath, the argument made a full path
// in the current folder: fullPath when a file is there, else for a help path name the first
// one found on the help path, else fullPath again (so the message names the current folder).
std::string ChooseHelpFile(std::string_view argument, const std::string& fullPath,
                           const std::vector<std::string>& folders,
                           std::string_view currentDirectory);

// Takes every /TOPIC=name out of the arguments ("TOPIC" in any letter case) and answers the
// name of the last one.
std::optional<std::string> TakeTopicOption(std::vector<std::string>& args);

}  // namespace orvex::viewer
