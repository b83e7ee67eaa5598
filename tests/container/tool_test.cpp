// orvex-dat as the build uses it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/resource.h"
#include "test_files.h"

namespace orvex {
namespace {

using testing::Bytes;
using testing::ReadBytes;
using testing::TempDir;
using testing::ToBytes;
using testing::WriteBytes;
using testing::WriteText;

// Exit code of one run (-1 if the pipe failed or the process did not exit normally), with stdout
// and stderr merged.
struct ToolRun {
  int status;
  std::string output;
};

// The tool path comes from the ORVEX_DAT_TOOL macro; arguments go to the shell exactly as written,
// so every path must be free of blanks, and 2>&1 folds error messages into the captured output.
ToolRun Tool(const std::string& arguments) {
  const std::string command = std::string(ORVEX_DAT_TOOL) + " " + arguments + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  ToolRun run{-1, {}};
  if (!pipe) return run;
  char buffer[512];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, n);
  // pclose returns the wait status; only a normal exit maps to its code, while a signal gives -1.
  const int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

class ToolTest : public ::testing::Test {
 protected:
  // Each test gets three inputs in its own folder: a CR LF vocabulary text, 36 bytes, and 3000
  // repeated letters that compress well.
  void SetUp() override {
    WriteText(dir_ / "QXVOCAB.ENG", "; Don't change !!!\r\n   80, \"~Contents\"\r\n");
    WriteText(dir_ / "qx8x8.ptr", std::string(36, '\x55'));
    WriteText(dir_ / "notes.txt", std::string(3000, 'n'));
  }
  // Absolute path of a file in the test folder, ready for a command line.
  std::string P(const char* name) const { return (dir_ / name).string(); }
  TempDir dir_;
};

TEST_F(ToolTest, BuildListExtract) {
  // An input may carry a ":method" suffix; the listing expected below shows ":1" as lzss and no
  // suffix as stored.
  ASSERT_EQ(Tool("build " + P("ORVEX.DAT") + " " + P("QXVOCAB.ENG") + ":lzari " + P("qx8x8.ptr") +
                 " " + P("notes.txt") + ":1")
                .status,
            0);
  const ToolRun list = Tool("list " + P("ORVEX.DAT"));
  EXPECT_EQ(list.status, 0);
  // Base names in lower case; the stored method by default.
  EXPECT_NE(list.output.find("qxvocab.eng   lzari"), std::string::npos) << list.output;
  // A stored entry reports the same size twice, 36 and 36.
  EXPECT_NE(list.output.find("qx8x8.ptr     stored          36         36"), std::string::npos);
  EXPECT_NE(list.output.find("notes.txt     lzss"), std::string::npos);

  // The entry is asked for in upper case although the listing shows it in lower case.
  ASSERT_EQ(Tool("extract " + P("ORVEX.DAT") + " QXVOCAB.ENG " + P("out.txt")).status, 0);
  EXPECT_EQ(ReadBytes(dir_ / "out.txt"), ReadBytes(dir_ / "QXVOCAB.ENG"));
  // A missing entry fails and must not leave an output file behind.
  EXPECT_NE(Tool("extract " + P("ORVEX.DAT") + " missing.txt " + P("out2.txt")).status, 0);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "out2.txt"));
}

TEST_F(ToolTest, AppendOnceToAProgram) {
  ASSERT_EQ(Tool("build " + P("c.dat") + " " + P("qx8x8.ptr")).status, 0);
  WriteText(dir_ / "prog", "program image");
  ASSERT_EQ(Tool("append " + P("prog") + " " + P("c.dat")).status, 0);
  const auto size = std::filesystem::file_size(dir_ / "prog");
  // 13 is the length of "program image", so the first append adds exactly the container's bytes.
  EXPECT_EQ(size, 13 + std::filesystem::file_size(dir_ / "c.dat"));
  ASSERT_EQ(Tool("append " + P("prog") + " " + P("c.dat")).status, 0);
  // A second append of the same container must leave the size unchanged.
  EXPECT_EQ(std::filesystem::file_size(dir_ / "prog"), size);
  // The entry is then read back straight from the program file.
  EXPECT_EQ(LoadContainerEntryFromFile(P("prog"), "QX8X8.PTR"), ToBytes(std::string(36, '\x55')));
}

TEST_F(ToolTest, BadArgumentsAndDamagedInputFail) {
  // Each must fail with a positive exit code and a message naming the tool: no verb, unknown verb,
  // build without inputs, method 7, missing input, two inputs that differ only in case, a
  // non-container to list or append, an unknown method, and plain text given to the lzari decoder.
  const std::string cases[] = {
      "",
      "frobnicate",
      "build " + P("x.dat"),
      "build " + P("x.dat") + " " + P("notes.txt") + ":7",
      "build " + P("x.dat") + " " + P("missing.txt"),
      "build " + P("x.dat") + " " + P("notes.txt") + " " + P("NOTES.TXT"),
      "list " + P("notes.txt"),
      "append " + P("notes.txt") + " " + P("notes.txt"),
      "encode zip " + P("notes.txt") + " " + P("x.out"),
      "decode lzari " + P("notes.txt") + " " + P("x.out"),
      // A folder given as a file is refused, not read.
      "build " + P("x.dat") + " " + dir_.path().string(),
      "encode lzss " + dir_.path().string() + " " + P("x.out"),
  };
  // Written only now, after the cases are built and before any of them runs.
  WriteText(dir_ / "NOTES.TXT", "same entry name");
  for (const std::string& arguments : cases) {
    SCOPED_TRACE(arguments);
    const ToolRun run = Tool(arguments);
    EXPECT_GT(run.status, 0);  // an exit code, not a crash
    EXPECT_NE(run.output.find("orvex-dat"), std::string::npos) << run.output;
  }
  // No refused build or encode may leave its output file.
  EXPECT_FALSE(std::filesystem::exists(dir_ / "x.dat"));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "x.out"));
  // A container that is not there is reported as such, not as a damaged one.
  for (const char* verb : {"list ", "extract "}) {
    // extract also needs an entry name and an output path, added only for the verb starting with
    // 'e'.
    const ToolRun run = Tool(verb + P("none.dat") + (verb[0] == 'e' ? " a " + P("a") : ""));
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("cannot open"), std::string::npos) << run.output;
  }
}

TEST_F(ToolTest, ExtractReportsADamagedEntry) {
  ASSERT_EQ(Tool("build " + P("c.dat") + " " + P("notes.txt") + ":lzss").status, 0);
  // Record 0 ends 14 bytes before the end; its stored size is 24 bytes before the end.
  Bytes bytes = ReadBytes(dir_ / "c.dat");
  // Offsets follow the layout noted above: the stored size field begins 24 bytes before the end.
  const std::size_t field = bytes.size() - 24;
  // Writes 2,0,0,0 over the four-byte field, which the expected message below reports as 1 of 3000
  // bytes decoded.
  for (std::size_t i = 0; i < 4; ++i) bytes[field + i] = i == 0 ? 2 : 0;
  WriteBytes(dir_ / "c.dat", bytes);
  const ToolRun run = Tool("extract " + P("c.dat") + " notes.txt " + P("out.txt"));
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find("is damaged: 1 of 3000 bytes decoded"), std::string::npos)
      << run.output;
  EXPECT_FALSE(std::filesystem::exists(dir_ / "out.txt"));
}

TEST_F(ToolTest, RawStreamsRoundTrip) {
  for (const char* method : {"lzss", "lzari"}) {
    SCOPED_TRACE(method);
    const std::string m = method;
    ASSERT_EQ(Tool("encode " + m + " " + P("notes.txt") + " " + P("packed")).status, 0);
    ASSERT_EQ(Tool("decode " + m + " " + P("packed") + " " + P("unpacked")).status, 0);
    EXPECT_EQ(ReadBytes(dir_ / "unpacked"), ReadBytes(dir_ / "notes.txt"));
    // Both methods must pack the 3000 repeated letters into fewer than 400 bytes.
    EXPECT_LT(std::filesystem::file_size(dir_ / "packed"), 400u);
  }
}

}  // namespace
}  // namespace orvex
