#include "ui/screen_fit.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/colours.h"
#include "platform/keyboard.h"
#include "platform/keys.h"
#include "platform/screen.h"
#include "platform/vocabulary.h"
#include "ui/window.h"

namespace orvex {

namespace {

// White on black, no frame: the note is all the screen shows.
constexpr int kNoteColour = kBlack;

}  // namespace

// A window without frame or title that covers the screen and shows the note centred.
class TScreenFit::TNote : public TWindow {
 public:
  TNote(int minColumns, int minRows, std::function<void()> leave)
      : TWindow(kNoteColour, 1, 1, 1, 1, ""), leave_(std::move(leave)) {
    text_ = FillText(VocabularyText(kScreenTooSmall),
                     {std::to_string(minColumns), std::to_string(minRows)});
  }

  // Takes the screen's size; only while closed.
  void Cover(int columns, int rows) {
    screenColumn_ = 1;
    screenRow_ = 1;
    width_ = std::max(columns, 1);
    height_ = std::max(rows, 1);
  }

  // Without children the window itself holds the focus, so that keys reach it.
  bool Focus() override { return TObject::Focus(); }
  bool FocusLast() override { return TObject::Focus(); }

  void Draw() override {}
  void Redraw() override {
    if (!opened_) return;
    Clear();
    std::vector<std::string> lines;
    for (std::size_t start = 0;;) {
      const std::size_t end = text_.find('\n', start);
      lines.push_back(text_.substr(start, end == std::string::npos ? end : end - start));
      if (end == std::string::npos) break;
      start = end + 1;
    }
    SetAttribute(TextAttribute(colour_));
    const int top = std::max((height_ - static_cast<int>(lines.size())) / 2, 0);
    for (std::size_t i = 0; i < lines.size() && top + static_cast<int>(i) < height_; ++i) {
      const std::string shown = lines[i].substr(0, static_cast<std::size_t>(width_));
      MoveCursor((width_ - static_cast<int>(shown.size())) / 2, top + static_cast<int>(i));
      PutString(shown);
    }
  }

  bool HandleKey(int key, int) override {
    if ((key == kKeyEscape || key == kKeyAltF4) && leave_) leave_();
    return true;
  }
  bool MousePress(int, int) override { return true; }
  bool MouseDoubleClick(int, int) override { return true; }
  bool MouseWheel(int, int, int, int) override { return true; }

 private:
  std::function<void()> leave_;
  std::string text_;
};

TScreenFit::TScreenFit(int minColumns, int minRows, std::function<void(int, int)> layOut,
                       std::function<void()> leave)
    : minColumns_(minColumns),
      minRows_(minRows),
      layOut_(std::move(layOut)),
      note_(std::make_unique<TNote>(minColumns, minRows, std::move(leave))) {}

TScreenFit::~TScreenFit() {
  note_->Close();
}

void TScreenFit::Follow() {
  const int columns = ScreenColumns();
  const int rows = ScreenRows();
  if (columns == columns_ && rows == rows_) return;
  columns_ = columns;
  rows_ = rows;
  // Closed first: the note takes a new size only while closed, and the windows are laid out
  // with nothing over them.
  note_->Close();
  if (columns < minColumns_ || rows < minRows_) {
    note_->Cover(columns, rows);
    note_->Open();
    return;
  }
  if (layOut_) layOut_(columns, rows);
}

bool TScreenFit::NoteShown() const {
  return note_->IsOpened();
}

TWindow* TScreenFit::Note() const {
  return note_.get();
}

}  // namespace orvex
