/*
 * Checks the LZSS and LZARI codecs in two ways. First, reference vectors: each input must encode
 * to exactly the stored stream, and each stored stream must decode back to the input. Second,
 * generated samples probe output limits, truncated streams, a lying size header and round trips at
 * chosen lengths. The vector suite skips itself when the shared vectors folder has no inputs, so a
 * checkout without them still passes. Every decoder call passes an output cap as its second
 * argument.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/lzari.h"
#include "platform/lzss.h"
#include "test_files.h"

namespace orvex {
namespace {

using testing::Bytes;
using testing::ReadBytes;

const std::filesystem::path kVectors = std::filesystem::path(ORVEX_SHARED_DIR) / "vectors";

class VectorTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(kVectors / "inputs")) GTEST_SKIP() << "no reference vectors";
    // The parameter's stem names both reference streams: "text.txt" reads lzss/text.lzs and
    // lzari/text.lza.
    const std::filesystem::path input = GetParam();
    const std::string stem = input.stem().string();
    input_ = ReadBytes(kVectors / "inputs" / input);
    lzss_ = ReadBytes(kVectors / "lzss" / (stem + ".lzs"));
    lzari_ = ReadBytes(kVectors / "lzari" / (stem + ".lza"));
  }
  Bytes input_, lzss_, lzari_;
};

TEST_P(VectorTest, LzssEncoderReproducesTheReferenceStream) {
  EXPECT_EQ(LzssEncode(input_), lzss_);
}

TEST_P(VectorTest, LzssDecoderRestoresTheInput) {
  EXPECT_EQ(LzssDecode(lzss_, 1 << 26), input_);
}

TEST_P(VectorTest, LzariEncoderReproducesTheReferenceStream) {
  EXPECT_EQ(LzariEncode(input_), lzari_);
}

TEST_P(VectorTest, LzariDecoderRestoresTheInput) {
  EXPECT_EQ(LzariDecode(lzari_, 1 << 26), input_);
}

// The name generator keeps the part before the first dot, so the nine stems must be distinct and
// valid test names; "empty.bin" runs under the name empty.
INSTANTIATE_TEST_SUITE_P(Reference, VectorTest,
                         ::testing::Values("empty.bin", "one.bin", "text.txt", "vocab.txt",
                                           "long.txt", "random.bin", "runs.bin", "glyphs.bin",
                                           "skewed.bin"),
                         [](const auto& info) {
                           std::string name = info.param;
                           return name.substr(0, name.find('.'));
                         });

// Deterministic data from a linear congruential generator seeded with 42. Bits 16 and up pick one
// of nine characters, so a, b and the space are each twice as likely as c, \r or \n.
Bytes Sample(std::size_t size) {
  Bytes data(size);
  std::uint32_t x = 42;
  for (std::size_t i = 0; i < size; ++i) {
    x = x * 1664525u + 1013904223u;
    // Short words from a small alphabet: plenty of matches of every length.
    data[i] = static_cast<std::uint8_t>("abcab  \r\n"[(x >> 16) % 9]);
  }
  return data;
}

TEST(LzssDecode, StopsAtTheOutputLimitAndAtTheEndOfTheStream) {
  const Bytes input = Sample(10000);
  const Bytes stream = LzssEncode(input);
  const Bytes head = LzssDecode(stream, 777);
  EXPECT_EQ(head, Bytes(input.begin(), input.begin() + 777));

  // Cut inside a match item: everything before it, nothing invented after.
  const Bytes cut = LzssDecode(Bytes(stream.begin(), stream.begin() + stream.size() / 2), 1 << 20);
  // The stream is cut at half its length, so the decoder must stop short of the input, and what it
  // gave must be an exact prefix of it.
  ASSERT_LT(cut.size(), input.size());
  EXPECT_EQ(cut, Bytes(input.begin(), input.begin() + cut.size()));
}

TEST(LzariDecode, HonoursTheSizeHeaderAndTheOutputLimit) {
  const Bytes input = Sample(10000);
  const Bytes stream = LzariEncode(input);
  EXPECT_EQ(LzariDecode(stream, 123), Bytes(input.begin(), input.begin() + 123));
  // A zero size header yields nothing, even with bytes after it.
  EXPECT_TRUE(LzariDecode(Bytes{0, 0, 0, 0, 0xAB, 0xCD}, 100).empty());
  EXPECT_TRUE(LzariDecode(Bytes{0, 0, 1}, 100).empty());  // no complete header
}

TEST(LzariDecode, StopsEarlyOnATruncatedStream) {
  const Bytes input = Sample(20000);
  const Bytes stream = LzariEncode(input);
  const Bytes cut(stream.begin(), stream.begin() + stream.size() / 3);
  const Bytes out = LzariDecode(cut, input.size());
  // Well short of the size the header promises, and correct as far as the bits reached.
  EXPECT_LT(out.size(), input.size() / 2);
  // The last 200 decoded bytes are not compared, leaving room for output the cut bits no longer
  // pin down; with 5000 bytes out, the first 4800 must match.
  const std::size_t trusted = out.size() > 200 ? out.size() - 200 : 0;
  EXPECT_EQ(Bytes(out.begin(), out.begin() + trusted),
            Bytes(input.begin(), input.begin() + trusted));
}

TEST(LzariDecode, HugeHeaderOnGarbageEndsQuickly) {
  Bytes garbage = {0xFF, 0xFF, 0xFF, 0xFF};
  for (int i = 0; i < 64; ++i) garbage.push_back(static_cast<std::uint8_t>(i * 37));
  // A 4 GiB promise backed by 64 bytes of bits gives only what those bits can carry.
  EXPECT_LT(LzariDecode(garbage, SIZE_MAX).size(), std::size_t{1} << 20);
}

TEST(Codecs, RoundTripAcrossRingBufferSizes) {
  // Each triple of lengths sits one below, at and one above 18, 60 or 4096, beside lengths of 1, 2
  // and one well past them.
  for (std::size_t size : {1u, 2u, 17u, 18u, 19u, 59u, 60u, 61u, 4095u, 4096u, 4097u, 12345u}) {
    SCOPED_TRACE(size);
    const Bytes input = Sample(size);
    EXPECT_EQ(LzssDecode(LzssEncode(input), size), input);
    EXPECT_EQ(LzariDecode(LzariEncode(input), size), input);
  }
}

}  // namespace
}  // namespace orvex
