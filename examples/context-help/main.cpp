// context-help: a window with three buttons; F1 opens a help window at the topic of the button
// that has the focus. Tab moves the focus, Escape (or Quit) ends the program.
#include <orvex/platform/keys.h>
#include <orvex/platform/language_choice.h>
#include <orvex/platform/screen.h>
#include <orvex/ui/application.h>
#include <orvex/ui/help_window.h>
#include <orvex/ui/push_button.h>
#include <orvex/ui/window.h>

#include <cstdlib>
#include <utility>
#include <vector>

namespace {

// A control and the help topic that explains it.
struct ContextTopic {
  orvex::TObject* control;
  const char* topic;
};

// The main window: F1 shows the topic of the focused control in the help window, Escape ends
// the program. It knows its help window and its controls' topics; nothing is global.
class MainWindow : public orvex::TWindow {
 public:
  MainWindow(int column, int row, int width, int height, orvex::THelpWindow& help)
      : TWindow(orvex::kCyan, column, row, width, height, "Context help example"), help_(help) {}

  void SetTopics(std::vector<ContextTopic> topics) { topics_ = std::move(topics); }

  bool HandleKey(int key, int character) override {
    if (key == orvex::kKeyF1) {
      ShowContextHelp();
      return true;
    }
    if (TWindow::HandleKey(key, character)) return true;
    if (key != orvex::kKeyEscape) return false;
    orvex::Application()->Quit();
    return true;
  }

 private:
  void ShowContextHelp() {
    const char* topic = "Contents";
    for (const ContextTopic& entry : topics_) {
      if (entry.control->IsFocused()) topic = entry.topic;
    }
    // A name without '/' is looked for beside the program, where the build put it.
    if (!help_.IsLoaded()) help_.LoadHelpFile("context-help.hlp");
    // Each F1 starts from the control's own topic, with nothing to go Back to.
    help_.ShowTopicAfresh(topic);
    help_.Open();
  }

  orvex::THelpWindow& help_;
  std::vector<ContextTopic> topics_;
};

}  // namespace

int main() {
  // The objects are destroyed in reverse order: the controls before their window, the windows
  // before the application.
  orvex::TApplication application(orvex::LanguageFromLocale(
      std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG")));
  orvex::THelpWindow help(1, 1, 80, 25, "Help");
  MainWindow window(16, 8, 50, 9, help);
  orvex::TPushButton open(&window, 3, 3, 12, "~Open", orvex::kButtonDefault, 0, true);
  orvex::TPushButton save(&window, 19, 3, 12, "~Save", 0, 0, true);
  orvex::TPushButton quit(&window, 35, 3, 12, "~Quit", orvex::kButtonCancel, 0, true);
  window.SetTopics({{&open, "OpenButton"}, {&save, "SaveButton"}, {&quit, "QuitButton"}});

  auto nothing = [](orvex::TObject*) { return true; };
  auto end = [&application](orvex::TObject*) {
    application.Quit();
    return true;
  };
  open.SetPressHandler(nothing);
  save.SetPressHandler(nothing);
  quit.SetPressHandler(end);
  window.SetCloseHandler(end);

  // The help window fills the terminal, also after a resize.
  auto fill = [&help] {
    help.Relayout(1, 1, orvex::ScreenColumns(), orvex::ScreenRows());
    return true;
  };
  application.SetResizeHandler(fill);
  application.Start();
  fill();
  window.Open();
  application.Run();
  return 0;
}
