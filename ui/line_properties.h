// TLineProperties: what a derived text zone hangs on a line to draw or act on it. The base
// zone never looks inside; the line owns the object and deletes it through the virtual
// destructor when the line's properties are replaced, the line is deleted, the text is
// cleared or the zone is destroyed.
#pragma once

namespace orvex {

class TLineProperties {
 public:
  TLineProperties() = default;
  virtual ~TLineProperties() = default;
  TLineProperties(const TLineProperties&) = delete;
  TLineProperties& operator=(const TLineProperties&) = delete;
};

}  // namespace orvex
