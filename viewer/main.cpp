// ORVIEW: shows the help file named on its command line in one help window that fills the
// terminal, until the user closes it.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "host/dos/dosname.h"
#include "platform/pointer.h"
#include "platform/screen.h"
#include "platform/vocabulary.h"
#include "ui/application.h"
#include "ui/help_window.h"
#include "viewer/command_line.h"

namespace {

orvex::THelpWindow* helpWindow = nullptr;

bool QuitViewer(orvex::TObject*, const char*) {
  orvex::Application()->Quit();
  return true;
}

// The window follows the terminal's size, laid out again when it changes.
bool FollowScreen(const char*) {
  if (helpWindow != nullptr) {
    helpWindow->Relayout(1, 1, orvex::ScreenColumns(), orvex::ScreenRows());
  }
  return true;
}

void Print(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  if (orvex::viewer::WantsUsage(argc, argv)) {
    Print(orvex::viewer::UsageText());
    return 0;
  }
  std::error_code error;
  const std::string current = std::filesystem::current_path(error).string();
  std::optional<std::string> path =
      error ? std::nullopt : orvex::viewer::HelpFilePath(argv[1], current);
  if (!path) {
    Print(orvex::viewer::kInvalidFileName);
    return 1;
  }
  if (!::isatty(STDOUT_FILENO)) {
    std::fputs(std::string(orvex::viewer::kNeedsTerminal).c_str(), stderr);
    return 1;
  }

  // A name that does not exist as written is looked for with letter case ignored, the way
  // DOS names are (help.HLP finds help.hlp). A backslash stays an ordinary character.
  if (path->find('\\') == std::string::npos) *path = orvex::dos::FindDosName(*path);

  orvex::TApplication application(orvex::kEnglish);
  orvex::THelpWindow window(1, 1, 80, 25, "ORVEX Help");
  helpWindow = &window;
  orvex::SetPointerMode(orvex::PointerGlyph);
  orvex::SetFontMode(1);
  application.Start();
  window.Relayout(1, 1, orvex::ScreenColumns(), orvex::ScreenRows());
  window.SetCloseHandler(&QuitViewer, "");
  window.SetClosedHandler(&QuitViewer, "");
  application.SetIdleHandler(&FollowScreen, "");
  window.LoadHelpFile(*path);
  window.Open();
  application.Run();
  application.SetIdleHandler(nullptr, "");
  helpWindow = nullptr;
  return 0;
}
