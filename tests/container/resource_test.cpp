/*
 * Tests the resource container. BuildContainer packs named entries, each with a method, and
 * LoadContainerEntry and ReadContainerDirectory find them from the end of whatever bytes hold
 * them, so a container appended to a program image works. Damaged fields must give no result, and
 * short stored data still yields a buffer of the recorded unpacked size. LoadResource is checked
 * through its search order: a loose file in the current folder, ORVEX.DAT beside the program, a
 * container appended to the program, then an installed share/orvex copy. Program path and language
 * are process-wide, set through testing hooks and reset by the tests.
 */
#include "platform/resource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/container_writer.h"
#include "platform/lzari.h"
#include "platform/vocabulary.h"
#include "test_files.h"

namespace orvex {
namespace {

using testing::Bytes;
using testing::CurrentDir;
using testing::TempDir;
using testing::ToBytes;
using testing::WriteBytes;

// First in this file: the name field before any request.
TEST(DataFileMessage, ShowsQuestionMarksBeforeAnyRequest) {
  // Must run before any request in this binary, which gtest's default order of tests within a file
  // gives.
  ResetLanguageForTesting();
  EXPECT_EQ(DataFileMessage(), "????????.??? (ORVEX.DAT)\nData file is invalid or missing !!!");
}

// Runs of seven equal letters cycling through a to e, offset by seed: seed 1 gives seven b then
// seven c. No byte is ever zero, which ShortOrCorruptDataKeepsTheUnpackedSize uses to find where
// decoded data stops.
Bytes Pattern(std::size_t size, std::uint8_t seed) {
  Bytes data(size);
  for (std::size_t i = 0; i < size; ++i)
    data[i] = static_cast<std::uint8_t>((i / 7 + seed) % 5 + 'a');
  return data;
}

// One entry of each method plus an empty one, and a fifth whose name differs from the second's
// only in case.
std::vector<ContainerInput> SampleEntries() {
  return {
      {"qx8x16.fnt", Pattern(4096, 1), ContainerMethod::kStored},
      {"qxvocab.eng", Pattern(3000, 2), ContainerMethod::kLzari},
      {"notes.txt", Pattern(5000, 3), ContainerMethod::kLzss},
      {"empty.bin", {}, ContainerMethod::kLzari},
      {"QXVOCAB.ENG", Pattern(10, 4), ContainerMethod::kStored},  // shadowed by record 0
  };
}

TEST(Container, RoundTripThroughTheWriterInAnyCase) {
  const auto entries = SampleEntries();
  const Bytes container = BuildContainer(entries);
  // The container may follow anything: everything is found from the end.
  Bytes file = ToBytes("MZ program image");
  file.insert(file.end(), container.begin(), container.end());

  struct Case {
    const char* name;
    const Bytes& expected;
  };
  // Lookups ignore case, and QXVOCAB.ENG returns the second entry's data, so the earlier record
  // wins over the later duplicate.
  const Case cases[] = {
      {"qx8x16.fnt", entries[0].data},  {"QX8x16.FNT", entries[0].data},
      {"QXVOCAB.ENG", entries[1].data}, {"Notes.Txt", entries[2].data},
      {"EMPTY.BIN", entries[3].data},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto data = LoadContainerEntry(file, c.name);
    ASSERT_TRUE(data.has_value());
    EXPECT_EQ(*data, c.expected);
  }
  EXPECT_FALSE(LoadContainerEntry(file, "missing.fnt").has_value());
  // A longer name that starts with a stored one does not match it.
  EXPECT_FALSE(LoadContainerEntry(file, "qx8x16.fnt.longer").has_value());

  const auto directory = ReadContainerDirectory(file);
  ASSERT_TRUE(directory.has_value());
  // The directory keeps all five records, duplicate included.
  ASSERT_EQ(directory->size(), entries.size());
  EXPECT_EQ((*directory)[0].name, "qx8x16.fnt");
  EXPECT_EQ((*directory)[4].name, "qxvocab.eng");  // stored in lower case
  // kLzari is recorded as method 2; a stored entry's stored size equals its 4096 data bytes.
  EXPECT_EQ((*directory)[1].method, 2);
  EXPECT_EQ((*directory)[1].unpackedSize, 3000u);
  EXPECT_EQ((*directory)[0].storedSize, 4096u);
}

TEST(Container, WriterRejectsNamesTheDirectoryCannotHold) {
  // An empty name, thirteen characters and an embedded NUL all throw, while "abcdefgh.ijk" later
  // shows twelve are accepted. The NUL name needs the length constructor, since "a\0b" alone would
  // be read as "a".
  for (const std::string& name :
       {std::string(), std::string("thirteen.char"), std::string("a\0b", 3)}) {
    const std::vector<ContainerInput> entries = {{name, {}, ContainerMethod::kStored}};
    EXPECT_THROW(BuildContainer(entries), ContainerError) << name;
  }
}

// A one-entry container and where its record 0 and trailer start.
struct Layout {
  Bytes file;
  std::size_t record;  // start of record 0
  std::size_t trailer;
};

Layout OneEntry(ContainerMethod method, const Bytes& data) {
  Layout layout;
  std::vector<ContainerInput> entries = {{"entry.bin", data, method}};
  layout.file = BuildContainer(entries);
  // With one entry the file ends in a 14-byte trailer, right after a 27-byte record: a 200-byte
  // file has its trailer at 186 and record 0 at 159.
  layout.trailer = layout.file.size() - 14;
  layout.record = layout.trailer - 27;
  return layout;
}

void PutLe32(Bytes& file, std::size_t at, std::uint32_t value) {
  // Little-endian: 0x12345678 is written as 78 56 34 12 from offset at onward.
  for (int i = 0; i < 4; ++i) file[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

TEST(Container, DamagedDirectoriesGiveNothingAndNeverCrash) {
  const Bytes data = Pattern(100, 5);
  struct Case {
    const char* what;
    std::size_t field;  // offset in record 0, or 100 + offset in the trailer
    std::uint32_t value;
  };
  // Offsets as these cases use them: 13 is the data offset, 21 the unpacked size and 25 the
  // method; in the trailer, 6 holds the marker's NUL and 10 the entry count.
  const Case cases[] = {
      {"offset beyond the file", 13, 0x7FFFFFFF},
      {"unpacked size of 4 GiB", 21, 0xFFFFFFFF},
      {"unpacked size just over the limit", 21, kMaxResourceSize + 1},
      {"unknown method 3", 25, 3},
      {"count larger than the file", 110, 1000000},
      {"negative count", 110, 0xFFFFFFFF},
      {"marker without its NUL", 100, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Layout layout = OneEntry(ContainerMethod::kStored, data);
    // The method is written as two bytes, low byte first.
    if (c.field == 25) {
      layout.file[layout.record + 25] = static_cast<std::uint8_t>(c.value);
      layout.file[layout.record + 26] = 0;
    } else if (c.field >= 100) {
      const std::size_t at = layout.trailer + c.field - 100;
      if (c.field == 100) {
        layout.file[at + 6] = 'X';
      } else {
        PutLe32(layout.file, at, c.value);
      }
    } else {
      PutLe32(layout.file, layout.record + c.field, c.value);
    }
    const auto loaded = LoadContainerEntry(layout.file, "entry.bin");
    // A count larger than the file still finds record 0; everything else is damage.
    if (c.field == 110 && c.value == 1000000) {
      ASSERT_TRUE(loaded.has_value());
      EXPECT_EQ(*loaded, data);
      // The full directory read checks the count and rejects it.
      EXPECT_FALSE(ReadContainerDirectory(layout.file).has_value());
    } else {
      EXPECT_FALSE(loaded.has_value());
    }
  }
  // Files shorter than the 14-byte trailer give nothing.
  for (std::size_t size : {0u, 1u, 13u}) {
    EXPECT_FALSE(LoadContainerEntry(Bytes(size, 0), "entry.bin").has_value());
  }
}

TEST(Container, ShortOrCorruptDataKeepsTheUnpackedSize) {
  const Bytes data = Pattern(2000, 6);
  for (ContainerMethod method :
       {ContainerMethod::kStored, ContainerMethod::kLzss, ContainerMethod::kLzari}) {
    SCOPED_TRACE(static_cast<int>(method));
    Layout layout = OneEntry(method, data);
    // Claim fewer stored bytes than were written: decoding stops there.
    PutLe32(layout.file, layout.record + 17, 40);
    const auto loaded = LoadContainerEntry(layout.file, "entry.bin");
    ASSERT_TRUE(loaded.has_value());
    // The buffer keeps the recorded unpacked size of 2000 even though at most 40 stored bytes were
    // read.
    ASSERT_EQ(loaded->size(), data.size());
    // LZARI is left out of the prefix check; only its last byte is tested below.
    if (method != ContainerMethod::kLzari) {
      // What was decoded is right; the rest stays zero.
      const auto firstZero = std::find(loaded->begin(), loaded->end(), 0);
      ASSERT_NE(firstZero, loaded->begin());
      EXPECT_TRUE(std::equal(loaded->begin(), firstZero, data.begin()));
      EXPECT_TRUE(std::all_of(firstZero, loaded->end(), [](std::uint8_t b) { return b == 0; }));
    }
    EXPECT_EQ(loaded->back(), 0);
  }
  // A stored size beyond the end of the file is cut at the end of the file.
  Layout layout = OneEntry(ContainerMethod::kStored, data);
  // The stored size runs past the end of the file, so reading stops there. The 2000-byte unpacked
  // size still bounds the result, so it equals the data without the directory and trailer that
  // follow it.
  PutLe32(layout.file, layout.record + 17, 0xFFFFFFF0);
  const auto loaded = LoadContainerEntry(layout.file, "entry.bin");
  ASSERT_TRUE(loaded.has_value());
  EXPECT_EQ(*loaded, data);
}

TEST(Container, LzariEntryWithSizeZeroIsEmpty) {
  // An LZARI entry with no data loads as empty rather than failing, and the name still matches in
  // upper case.
  Layout layout = OneEntry(ContainerMethod::kLzari, {});
  const auto loaded = LoadContainerEntry(layout.file, "ENTRY.BIN");
  ASSERT_TRUE(loaded.has_value());
  EXPECT_TRUE(loaded->empty());
}

// LoadResource with a program of our own: a folder for the program and its ORVEX.DAT, and a
// separate current directory for loose files.
class LoadResourceTest : public ::testing::Test {
 protected:
  // Each test gets its own program file in programDir_, holding plain bytes with no container, and
  // a separate working folder for loose files.
  void SetUp() override {
    ResetLanguageForTesting();
    program_ = programDir_ / "orview";
    WriteBytes(program_, ToBytes("program image"));
    SetProgramPathForTesting(program_.string());
  }
  void TearDown() override { SetProgramPathForTesting(""); }

  // Rewrites the program file with a freshly built container appended after its current bytes.
  void AppendToProgram(const std::vector<ContainerInput>& entries) {
    Bytes image = testing::ReadBytes(program_);
    const Bytes container = BuildContainer(entries);
    image.insert(image.end(), container.begin(), container.end());
    WriteBytes(program_, image);
  }

  TempDir programDir_;
  TempDir workDir_;
  // Declared after workDir_, whose path it needs at construction.
  CurrentDir cwd_{workDir_.path()};
  std::filesystem::path program_;
};

TEST_F(LoadResourceTest, LooseFileOverridesTheContainer) {
  AppendToProgram({{"qx9x16.fnt", Pattern(4096, 7), ContainerMethod::kStored}});
  // The loose file's name differs in case from the request and is still found.
  WriteBytes(workDir_ / "QX9x16.FNT", ToBytes("loose"));
  const auto data = LoadResource("qx9x16.fnt");
  ASSERT_TRUE(data.has_value());
  EXPECT_EQ(*data, ToBytes("loose"));

  // Once the loose file is gone, the appended container answers, again whatever the case.
  std::filesystem::remove(workDir_ / "QX9x16.FNT");
  const auto fromContainer = LoadResource("QX9x16.FNT");
  ASSERT_TRUE(fromContainer.has_value());
  EXPECT_EQ(*fromContainer, Pattern(4096, 7));
}

TEST_F(LoadResourceTest, DataFileComesBeforeTheProgram) {
  AppendToProgram({{"a.txt", ToBytes("from program"), ContainerMethod::kStored},
                   {"b.txt", ToBytes("only in program"), ContainerMethod::kStored}});
  const std::vector<ContainerInput> dat = {
      {"a.txt", ToBytes("from data file"), ContainerMethod::kLzss}};
  WriteBytes(programDir_ / "orvex.dat", BuildContainer(dat));  // found whatever its case

  EXPECT_EQ(LoadResource("A.TXT"), ToBytes("from data file"));
  // A data file with the marker is used alone: no second look into the program.
  EXPECT_FALSE(LoadResource("b.txt").has_value());
}

TEST_F(LoadResourceTest, DataFileWithoutMarkerFallsBackToTheProgram) {
  AppendToProgram({{"qxvocab.eng", ToBytes("appended"), ContainerMethod::kLzari}});
  // Bytes without the marker do not count as a container, so the search goes on into the program.
  WriteBytes(programDir_ / "ORVEX.DAT", ToBytes("not a container at all, just some bytes"));
  EXPECT_EQ(LoadResource("QXVOCAB.ENG"), ToBytes("appended"));
}

TEST_F(LoadResourceTest, NothingWithoutAnyContainer) {
  EXPECT_FALSE(LoadResource("qx8x8.ptr").has_value());
  SetProgramPathForTesting((programDir_ / "missing").string());
  EXPECT_FALSE(LoadResource("qx8x8.ptr").has_value());
  // A folder with the entry's name is no loose file.
  std::filesystem::create_directory(workDir_ / "qx8x8.ptr");
  EXPECT_FALSE(LoadResource("qx8x8.ptr").has_value());
}

// An installed tree: bin/PROGRAM and share/orvex/ORVEX.DAT under one prefix, which may lie
// anywhere. The installed copy is the last place looked at.
TEST(LoadResourceInstalled, ProgramInBinFindsTheSharedContainer) {
  // No fixture here: every path is built in this test, and the program path is cleared at its end.
  ResetLanguageForTesting();
  TempDir prefix;
  TempDir work;
  CurrentDir cwd(work.path());
  std::filesystem::create_directories(prefix / "bin");
  std::filesystem::create_directories(prefix / "share" / "orvex");
  const std::filesystem::path program = prefix / "bin" / "orvex-edit";
  WriteBytes(program, ToBytes("stripped program image"));
  const std::vector<ContainerInput> installed = {
      {"qxvocab.eng", ToBytes("installed"), ContainerMethod::kLzari},
      {"qx8x8.ptr", ToBytes("installed ptr"), ContainerMethod::kStored}};
  // The program carries no container, so the copy under the program's prefix answers.
  WriteBytes(prefix / "share" / "orvex" / "ORVEX.DAT", BuildContainer(installed));
  SetProgramPathForTesting(program.string());

  EXPECT_EQ(LoadResource("QXVOCAB.ENG"), ToBytes("installed"));
  // A loose file in the current folder still comes first.
  WriteBytes(work / "qxvocab.eng", ToBytes("loose"));
  EXPECT_EQ(LoadResource("qxvocab.eng"), ToBytes("loose"));
  std::filesystem::remove(work / "qxvocab.eng");

  // A program that carries its own container answers from it alone.
  Bytes image = testing::ReadBytes(program);
  const std::vector<ContainerInput> appended = {
      {"qxvocab.eng", ToBytes("appended"), ContainerMethod::kStored}};
  const Bytes own = BuildContainer(appended);
  image.insert(image.end(), own.begin(), own.end());
  WriteBytes(program, image);
  EXPECT_EQ(LoadResource("qxvocab.eng"), ToBytes("appended"));
  // Once the program has its own container the installed copy is not consulted, so an entry that
  // only the installed copy holds is not found.
  EXPECT_FALSE(LoadResource("qx8x8.ptr").has_value());

  // The tree moved elsewhere (a copy, an unpacked package) still finds it.
  TempDir moved;
  std::filesystem::copy(prefix.path(), moved.path(), std::filesystem::copy_options::recursive);
  // The moved program gets a container-free image again, and removing the original share tree
  // leaves only the moved copy to find.
  WriteBytes(moved / "bin" / "orvex-edit", ToBytes("stripped again"));
  std::filesystem::remove_all(prefix / "share");
  SetProgramPathForTesting((moved / "bin" / "orvex-edit").string());
  EXPECT_EQ(LoadResource("qx8x8.ptr"), ToBytes("installed ptr"));
  SetProgramPathForTesting("");
}

TEST_F(LoadResourceTest, MessageNamesTheLastRequestCutTo12) {
  LoadResource("QX8x16.PTR");
  // The name is padded to 12 characters and followed by a space, so 10 letters get three spaces.
  EXPECT_EQ(DataFileMessage(), "QX8x16.PTR   (ORVEX.DAT)\nData file is invalid or missing !!!");
  // Looked up in full, reported with its first 12 characters.
  AppendToProgram({{"abcdefgh.ijk", ToBytes("x"), ContainerMethod::kStored}});
  EXPECT_FALSE(LoadResource("abcdefgh.ijklmn").has_value());
  // Twelve name characters, a space, "(ORVEX.DAT)" and the line break make the 25 compared.
  EXPECT_EQ(DataFileMessage().substr(0, 25), "abcdefgh.ijk (ORVEX.DAT)\n");
  // The longer request failed only because no entry has that name; the 12-character one is found
  // in any case.
  EXPECT_TRUE(LoadResource("ABCDEFGH.IJK").has_value());
}

TEST_F(LoadResourceTest, MessageInEveryLanguage) {
  // Made after the fixture's CurrentDir, this one enters data/vocab for the rest of the test, so
  // loose vocabulary files supply each language's message.
  CurrentDir vocab(std::filesystem::path(ORVEX_SOURCE_ROOT) / "data" / "vocab");
  struct Case {
    int language;
    const char* text;
  };
  // Literals are split where the next letter is a hex digit, which a \x escape would otherwise
  // take in.
  const Case cases[] = {
      {0, "Data file is invalid or missing !!!"},
      {1,
       "Fichier de donn\x82"
       "es absent ou invalide !!!"},
      {2,
       "Datendatei ung\x81"
       "ltig oder nicht gefunden !!!"},
      {3, "Il file di dati \x8A non valido o mancante !!!"},
      {4,
       "\xAD"
       "El fichero de datos es inv\xA0"
       "lido o no se encuentra!"},
      {5, "Geen of ongeldig gegevensbestand !!!"},
      // Greek capitals of code page 737.
      {6,
       "\x92\x8E \x80\x90\x95\x84\x88\x8E \x83\x84\x83\x8E\x8B\x84\x8C\x97\x8C \x83\x84\x8C "
       "\x84\x88\x8C\x80\x88 \x84\x82\x89\x93\x90\x8E \x86 \x83\x84\x8C "
       "\x93\x8F\x80\x90\x95\x84\x88 !!!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    ASSERT_TRUE(SetLanguage(c.language));
    // x.y exists nowhere, so each request fails and sets the name shown.
    LoadResource("x.y");
    EXPECT_EQ(DataFileMessage(), std::string("x.y          (ORVEX.DAT)\n") + c.text);
  }
}

}  // namespace
}  // namespace orvex
