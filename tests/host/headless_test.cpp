#include "host/headless.h"

#include <gtest/gtest.h>

#include <vector>

#include "host/machine.h"
#include "host/png.h"

namespace orvex::host {
namespace {

TEST(PngTest, ChecksumsMatchKnownValues) {
  std::string text = "123456789";
  std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()),
                                      text.size());
  EXPECT_EQ(Crc32(bytes), 0xCBF43926u);
  EXPECT_EQ(Adler32(bytes), 0x091E01DEu);
}

}  // namespace
}  // namespace orvex::host
