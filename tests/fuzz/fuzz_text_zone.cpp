// Text zone: any sequence of keys, mouse presses and drags, double clicks, wheel turns,
// pastes, programmatic edits and files of any bytes keeps the zone whole: at least one line,
// the cursor and the view within their bounds, every line within the line length without
// tabs or line feeds, the list walkable from end to end, and saved text that loads back the
// same.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "host/headless.h"
#include "host/machine.h"
#include "platform/pointer.h"
#include "platform/screen.h"
#include "platform/vocabulary.h"
#include "ui/application.h"
#include "ui/text_zone.h"
#include "ui/window.h"

namespace {

using orvex::TTextZone;

void WriteFile(const std::string& name, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(name, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// Pointer shapes for cells of height h: two shapes, any masks.
std::vector<std::uint8_t> PointerShapes(int h) {
  // Each shape takes 2h + 2 bytes: two leading bytes, then 2h bytes of 0x18. For h = 8 the vector
  // is 36 bytes long, and the second shape starts at offset 18 with 3 and then 3 (8 / 2 - 1).
  std::vector<std::uint8_t> bytes(4 * h + 4, 0x18);
  bytes[0] = 1;
  bytes[1] = 1;
  bytes[2 * h + 2] = 3;
  bytes[2 * h + 3] = static_cast<std::uint8_t>(h / 2 - 1);
  return bytes;
}

// Holds what outlives a single run. It is filled once in LLVMFuzzerInitialize and reused by every
// input.
struct World {
  orvex::host::Headless* headless = nullptr;
  std::unique_ptr<orvex::TApplication> application;
  std::unique_ptr<orvex::TWindow> window;
};

// A function-local static, so the initializer and every run share one World.
World& TheWorld() {
  static World world;
  return world;
}

// Reads the input from the front; zeros once it is used up.
class Reader {
 public:
  // Only points into the fuzzer's buffer and does not copy it.
  Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool More() const { return at_ < size_; }
  int Byte() { return at_ < size_ ? data_[at_++] : 0; }
  // Inclusive at both ends. For example, Range(1, 6) on byte 13 gives 1 + 13 % 6 = 2. Once the
  // input is used up, Byte returns 0 and Range returns low.
  int Range(int low, int high) { return low + Byte() % (high - low + 1); }
  std::string Bytes(std::size_t most) {
    // The length byte is read first, then taken modulo most + 1 and capped at what is left. With
    // most = 64, byte 70 asks for 5 bytes. The min on at_ keeps the subtraction from going below
    // zero.
    std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(Byte()) % (most + 1),
                                              size_ - std::min(at_, size_));
    std::string text(reinterpret_cast<const char*>(data_ + at_), count);
    at_ += count;
    return text;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// Key codes for KeyPress. Codes above 255 are sent with 0xFF as the second argument.
constexpr int kKeys[] = {
    8,      9,      13,     25,     27,     0x130F, 0x1047, 0x1048, 0x1049, 0x104B, 0x104D,
    0x104F, 0x1050, 0x1051, 0x1052, 0x1053, 0x1347, 0x1348, 0x1349, 0x134B, 0x134D, 0x134F,
    0x1350, 0x1351, 0x1352, 0x1353, 0x1473, 0x1474, 0x1475, 0x1476, 0x1477, 0x1484, 0x1492,
    0x1773, 0x1774, 0x1775, 0x1776, 0x1777, 0x1784, 0x1493, 0x186D,
};

// An abort is what libFuzzer records as a failing input.
void Check(bool condition) {
  if (!condition) std::abort();
}

void CheckWhole(TTextZone& zone) {
  const int count = zone.LineCount();
  Check(count >= 1);
  int column, line;
  zone.GetCursor(column, line);
  Check(line >= 1 && line <= count);
  // The cursor may stand one column past the longest line allowed.
  Check(column >= 1 && column <= zone.MaxLineLength() + 1);
  Check(zone.TopLine() >= 1 && zone.TopLine() <= count);
  // The view's left column has an upper bound. For example, with MaxLineLength 300 and 70 text
  // columns it may not exceed 232, and it is never held below 1.
  Check(zone.LeftColumn() >= 1 &&
        zone.LeftColumn() <= std::max(1, zone.MaxLineLength() - zone.TextColumns() + 2));
  // Walks the line list from the first record. The count must equal LineCount, every next must
  // point back through previous, and no line may hold a tab or line feed or exceed the line
  // length.
  int walked = 0;
  for (orvex::TextLine* record = zone.LineAt(1); record != nullptr; record = record->next) {
    ++walked;
    Check(record->text.size() <= static_cast<std::size_t>(zone.MaxLineLength()));
    Check(record->text.find_first_of("\t\n") == std::string::npos);
    Check(record->next == nullptr || record->next->previous == record);
  }
  Check(walked == count);
  Check(zone.LineAt(count)->next == nullptr);
  // The cursor line is padded exactly while the zone has the focus.
  if (zone.IsFocused()) {
    Check(zone.LineAt(line)->text.size() == static_cast<std::size_t>(zone.MaxLineLength()));
  }
}

// Turns a 1-based cell into pixels at 8 per cell, so column 1, row 1 becomes (0, 0).
void Mouse(World& world, int column, int row, int buttons) {
  world.headless->MouseInput((column - 1) * 8, (row - 1) * 8, buttons);
}

}  // namespace

// Runs once, before any input. A fresh temporary folder becomes the working folder, and pointer
// shape files and empty vocabularies are written into it before the application is created. The
// headless machine and the pointer mode are set before the application starts.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char templ[] = "/tmp/fuzz_text_zone_XXXXXX";
  if (::mkdtemp(templ) == nullptr) std::abort();
  std::filesystem::current_path(templ);
  // Writes QX8x8.PTR, QX8x14.PTR and QX8x16.PTR.
  for (int h : {8, 14, 16}) WriteFile("QX8x" + std::to_string(h) + ".PTR", PointerShapes(h));
  for (const char* name : {"QXVOCAB.ENG", "VOCAB.ENG"}) WriteFile(name, {});
  World& world = TheWorld();
  world.headless = &orvex::host::TheMachine().UseHeadless(orvex::host::HeadlessOptions{});
  orvex::SetPointerMode(orvex::PointerDriver);
  world.application = std::make_unique<orvex::TApplication>(orvex::kEnglish);
  world.application->Start();
  world.headless->SetAutoAdvance(1);
  world.window = std::make_unique<orvex::TWindow>(1, 1, 1, 80, 25, "Fuzz");
  return 0;
}

// Each run builds a new zone in the shared window from the input. The clipboard offers are cleared
// first so that nothing offered in an earlier run reaches this one.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  World& world = TheWorld();
  world.headless->ClearClipboardOffers();
  Reader in(data, size);
  const bool caption = in.Byte() & 1;
  auto zone = std::make_unique<TTextZone>(
      world.window.get(), in.Range(1, 6), in.Range(1, 4), in.Range(1, 70), in.Range(1, 20),
      caption ? "~Zone" : nullptr, in.Range(1, 300), in.Range(0, 4), true);
  zone->SetTabWidth(in.Range(0, 9));
  TTextZone::SetTypingMode(in.Byte() & 1 ? orvex::kTypingInsert : orvex::kTypingOverwrite);
  world.window->Open();
  // Stops after 200 steps or when the input runs out, whichever comes first.
  for (int steps = 0; in.More() && steps < 200; ++steps) {
    // Fourteen actions. Cases 0 and 1 both press a listed key, so those keys come up twice as
    // often as any other action.
    switch (in.Byte() % 14) {
      case 0:
      case 1: {
        const int key = kKeys[in.Byte() % (sizeof kKeys / sizeof kKeys[0])];
        world.application->KeyPress(key, key > 255 ? 0xFF : key);
        break;
      }
      case 2: {
        const int character = in.Range(32, 255);
        world.application->KeyPress(character, character);
        break;
      }
      case 3: {  // a press, some moves, a release
        Mouse(world, in.Range(1, 80), in.Range(1, 25), 1);
        for (int moves = in.Range(0, 4); moves > 0; --moves) {
          Mouse(world, in.Range(1, 80), in.Range(1, 25), 1);
        }
        Mouse(world, in.Range(1, 80), in.Range(1, 25), 0);
        // The application is stepped so that the queued mouse reports are handled before the next
        // action.
        for (int i = 0; i < 4; ++i) world.application->Step();
        break;
      }
      case 4: {  // a double click, perhaps dragged
        const int column = in.Range(1, 80);
        const int row = in.Range(1, 25);
        // Time moves on 1000 first, so the press, release and press at one cell come close
        // together after a pause.
        world.headless->Advance(1000);
        for (int buttons : {1, 0, 1}) Mouse(world, column, row, buttons);
        if (in.Byte() & 1) Mouse(world, in.Range(1, 80), in.Range(1, 25), 1);
        Mouse(world, column, row, 0);
        for (int i = 0; i < 6; ++i) world.application->Step();
        break;
      }
      case 5:
        // Wheel positions here are 0-based, unlike the 1-based cells passed to Mouse.
        world.headless->TurnWheel(in.Range(0, 79), in.Range(0, 24), in.Byte() & 1 ? 1 : -1,
                                  in.Byte() & 0x0F);
        world.application->Step();
        break;
      case 6:
        world.headless->Paste(in.Bytes(64));
        world.application->Step();
        break;
      case 7:
        zone->InsertText(in.Bytes(64));
        break;
      case 8:
        // Coordinates run from -2 to well past the text, so positions outside the zone are tried
        // too.
        zone->DeleteRange(in.Range(-2, 300), in.Range(-2, 40), in.Range(-2, 300), in.Range(-2, 40));
        break;
      case 9: {
        const int fc = in.Range(-2, 300), fl = in.Range(-2, 40);
        const int lc = in.Range(-2, 300), ll = in.Range(-2, 40);
        const std::string text = zone->RangeText(fc, fl, lc, ll);
        // The size reported for a range is always one more than the length of its text.
        Check(static_cast<std::int64_t>(text.size()) + 1 == zone->RangeTextSize(fc, fl, lc, ll));
        zone->Select(in.Range(-2, 300), in.Range(-2, 40), in.Range(-2, 300), in.Range(-2, 40));
        break;
      }
      case 10:
        switch (in.Byte() % 6) {
          case 0:
            // Line numbers from 0 to two past the end include positions that do not exist.
            zone->InsertLine(in.Range(0, zone->LineCount() + 2), in.Bytes(40));
            break;
          case 1:
            zone->ReplaceLine(in.Range(0, zone->LineCount() + 1), in.Bytes(40));
            break;
          case 2:
            zone->DeleteLine(in.Range(0, zone->LineCount() + 1));
            break;
          case 3:
            zone->ScrollToLine(in.Range(-5, 50));
            zone->ScrollToColumn(in.Range(-5, 400));
            break;
          case 4:
            zone->SetCursor(in.Range(-5, 400), in.Range(-5, 50), in.Byte() & 1);
            break;
          default:
            if (in.Byte() & 1) {
              zone->SetReadOnly();
            } else {
              zone->SetEditable();
            }
            break;
        }
        break;
      case 11: {  // a file of any bytes
        std::ofstream("in.txt", std::ios::binary) << in.Bytes(255);
        zone->LoadText("in.txt");
        break;
      }
      case 12: {  // saved text loads back the same
        // Only an editable zone is saved. The text is saved, its lines are remembered, the file is
        // loaded back, and it must come back whole, with the same count and the same lines.
        if (!zone->IsEditable()) break;
        Check(zone->SaveText("out.txt"));
        std::vector<std::string> lines;
        for (int n = 1; n <= zone->LineCount(); ++n) lines.emplace_back(zone->LineText(n));
        Check(zone->LoadText("out.txt"));
        Check(!zone->LinesCut());
        Check(zone->LineCount() == static_cast<int>(lines.size()));
        for (int n = 1; n <= zone->LineCount(); ++n) Check(lines[n - 1] == zone->LineText(n));
        break;
      }
      default:  // the focus goes and comes back
        // Disabling takes the focus away. The zone is checked while unfocused, then focused again.
        zone->Disable();
        CheckWhole(*zone);
        zone->Enable();
        zone->Focus();
        break;
    }
    // The zone is checked after every action, whichever was chosen.
    CheckWhole(*zone);
  }
  // The window is closed before the zone it holds is destroyed.
  world.window->Close();
  zone.reset();
  return 0;
}
