// context-help: a window with three buttons; F1 opens a help window at the topic of the button
// that has the focus. Tab moves the focus, Escape (or Quit) ends the program.
#include <orvex/platform/language_choice.h>
#include <orvex/platform/screen.h>
#include <orvex/ui/application.h>
#include <orvex/ui/help_window.h>
#include <orvex/ui/push_button.h>
#include <orvex/ui/window.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <string>

namespace {

constexpr int kKeyEscape = 27;
constexpr int kKeyF1 = 0x103B;  // F1: extended key, scan code 3Bh

// The help file the build compiled beside the program.
std::string HelpFilePath() {
  std::array<char, 4096> buffer{};
  const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  std::string path = n > 0 ? std::string(buffer.data(), static_cast<std::size_t>(n)) : "";
  path.erase(path.rfind('/') + 1);
  return path + "context-help.hlp";
}

// A control and the help topic that explains it.
struct ContextTopic {
  orvex::TObject* control;
  const char* topic;
};

orvex::THelpWindow* help = nullptr;
std::array<ContextTopic, 3> topics{};

// F1 shows the topic of the focused control; Escape ends the program.
class MainWindow : public orvex::TWindow {
 public:
  using TWindow::TWindow;

  bool HandleKey(int key, int character) override {
    if (key == kKeyF1) {
      ShowContextHelp();
      return true;
    }
    if (TWindow::HandleKey(key, character)) return true;
    if (key != kKeyEscape) return false;
    orvex::Application()->Quit();
    return true;
  }

 private:
  static void ShowContextHelp() {
    const char* topic = "Contents";
    for (const ContextTopic& entry : topics) {
      if (entry.control != nullptr && entry.control->IsFocused()) topic = entry.topic;
    }
    if (!help->TextZone()->Access().loaded()) help->LoadHelpFile(HelpFilePath());
    // Not remembered: each F1 starts from the control's own topic.
    help->ShowTopic(topic, false);
    help->Open();
  }
};

bool Quit(orvex::TObject*, const char*) {
  orvex::Application()->Quit();
  return true;
}

bool Nothing(orvex::TObject*, const char*) {
  return true;
}

}  // namespace

int main() {
  // The objects are destroyed in reverse order: the controls before their window, the windows
  // before the application.
  orvex::TApplication application(orvex::LanguageFromLocale(
      std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG")));
  MainWindow window(3, 16, 8, 50, 9, "Context help example");
  orvex::TPushButton open(&window, 3, 3, 12, "~Open", orvex::kButtonDefault, 0, true);
  orvex::TPushButton save(&window, 19, 3, 12, "~Save", 0, 0, true);
  orvex::TPushButton quit(&window, 35, 3, 12, "~Quit", orvex::kButtonCancel, 0, true);
  orvex::THelpWindow helpWindow(1, 1, 80, 25, "Help");
  help = &helpWindow;
  topics = {{{&open, "OpenButton"}, {&save, "SaveButton"}, {&quit, "QuitButton"}}};

  open.SetPressHandler(&Nothing, "");
  save.SetPressHandler(&Nothing, "");
  quit.SetPressHandler(&Quit, "");
  window.SetCloseHandler(&Quit, "");

  application.Start();
  // The help window fills the terminal.
  helpWindow.Relayout(1, 1, orvex::ScreenColumns(), orvex::ScreenRows());
  window.Open();
  application.Run();
  help = nullptr;
  return 0;
}
