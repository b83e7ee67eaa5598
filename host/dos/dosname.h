// DOS-style file names on Linux: a name that does not exist as written is looked up again
// with '\' taken as '/' and letter case ignored, component by component, so help sources
// and data written on DOS keep working.
#pragma once

#include <string>
#include <string_view>

namespace orvex::dos {

// The path of an existing file or folder that the DOS name means, or the name unchanged
// when it exists as written or nothing matches (the caller's open then fails as usual).
std::string FindDosName(std::string_view name);

// Equal ignoring the case of the ASCII letters only.
bool EqualsIgnoreAsciiCase(std::string_view a, std::string_view b);

}  // namespace orvex::dos
