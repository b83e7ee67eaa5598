// orvex-demo: three framed windows with close boxes and shadows on the dark grey desktop,
// with push buttons and scroll bars in them. The close box, Alt+F4 and Escape close the
// active window, Alt+F6 cycles through them, a press on a lower window raises it; closing
// the last one ends the program.
#include <cstdio>
#include <string>

#include "host/dos/program_options.h"
#include "platform/colours.h"
#include "platform/keys.h"
#include "platform/vocabulary.h"
#include "ui/application.h"
#include "ui/push_button.h"
#include "ui/scroll_bar.h"
#include "ui/window.h"

namespace {

using orvex::TObject;
using orvex::TPushButton;
using orvex::TScrollBar;
using orvex::TWindow;

class DemoWindow : public TWindow {
 public:
  using TWindow::TWindow;

  bool HandleKey(int key, int character) override {
    if (TWindow::HandleKey(key, character)) return true;
    if (key != orvex::kKeyEscape) return false;
    Close();
    return true;
  }
};

}  // namespace

int main() {
  if (const std::string missing = orvex::dos::MissingTerminal("orvex-demo"); !missing.empty()) {
    std::fputs(missing.c_str(), stderr);
    return 1;
  }
  orvex::TApplication application(orvex::kEnglish);
  DemoWindow first(orvex::kBlue, 3, 2, 40, 12, "First");
  TPushButton ok(&first, 4, 8, 12, "~OK", orvex::kButtonDefault, 3, true);
  TPushButton another(&first, 4, 5, 12, "~Another", 0, 1, true);
  TPushButton close(&first, 22, 8, 12, "~Close", orvex::kButtonCancel, 3, true);
  close.SetPressHandler([&first](TObject*) {
    first.Close();
    return true;
  });

  // The second window: a button shows the two bars' values and puts them back in the middle.
  DemoWindow second(orvex::kCyan, 20, 7, 40, 12, "Second");
  TScrollBar down(&second, true, 36, 1, 10, true);
  TScrollBar across(&second, false, 2, 10, 32, true);
  TPushButton middle(&second, 6, 4, 20, "~Middle 0/0", 0, 2, true);
  down.SetPageStep(20);
  auto showValues = [&](TObject*) {
    const std::string caption =
        "~Middle " + std::to_string(across.Value()) + "/" + std::to_string(down.Value());
    middle.SetCaption(caption.c_str());
    return true;
  };
  down.SetValueHandler(showValues);
  across.SetValueHandler(showValues);
  middle.SetPressHandler([&](TObject*) {
    across.SetValue(50);
    down.SetValue(50);
    return true;
  });

  DemoWindow third(orvex::kMagenta, 37, 12, 40, 12, "Third");
  TPushButton plain(&third, 4, 3, 14, "~Plain", orvex::kButtonDefault, 0, true);
  TPushButton block(&third, 22, 3, 14, "~Block", 0, 2, true);
  TPushButton disabled(&third, 4, 7, 14, "~Disabled", 0, 1, false);

  application.Start();
  for (DemoWindow* window : {&first, &second, &third}) {
    window->SetCloseHandler([window](TObject*) {
      window->Close();
      return true;
    });
    // Closing the last window ends the program.
    window->SetClosedHandler([&application](TObject*) {
      if (application.OpenCount() == 0) application.Quit();
      return true;
    });
    window->Open();
  }
  application.Run();
  return 0;
}
