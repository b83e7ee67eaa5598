// orvex-demo: three framed windows with close boxes and shadows on the dark grey desktop.
// The close box, Alt+F4 and Escape close the active window, Alt+F6 cycles through them, a
// press on a lower window raises it; closing the last one ends the program.
#include "platform/keyboard.h"
#include "platform/vocabulary.h"
#include "ui/application.h"
#include "ui/window.h"

namespace {

using orvex::TObject;
using orvex::TWindow;

constexpr int kKeyEscape = 27;

class DemoWindow : public TWindow {
 public:
  using TWindow::TWindow;

  bool HandleKey(int key, int character) override {
    if (TWindow::HandleKey(key, character)) return true;
    if (key != kKeyEscape) return false;
    Close();
    return true;
  }
};

bool CloseWindow(TObject* object, const char*) {
  static_cast<TWindow*>(object)->Close();
  return true;
}

bool WindowClosed(TObject*, const char*) {
  if (orvex::Application()->OpenCount() == 0) orvex::Application()->Quit();
  return true;
}

}  // namespace

int main() {
  orvex::TApplication application(orvex::kEnglish);
  DemoWindow first(1, 3, 2, 40, 12, "First");
  DemoWindow second(3, 20, 7, 40, 12, "Second");
  DemoWindow third(5, 37, 12, 40, 12, "Third");
  application.Start();
  for (DemoWindow* window : {&first, &second, &third}) {
    window->SetCloseHandler(&CloseWindow, "");
    window->SetClosedHandler(&WindowClosed, "");
    window->Open();
  }
  application.Run();
  return 0;
}
