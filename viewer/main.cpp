// ORVIEW: shows the help file named on its command line in one help window that fills the
// terminal, until the user closes it.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "host/dos/dosname.h"
#include "host/dos/program_options.h"
#include "platform/language_choice.h"
#include "platform/pointer.h"
#include "platform/screen.h"
#include "platform/vocabulary.h"
#include "ui/application.h"
#include "ui/help_window.h"
#include "ui/screen_fit.h"
#include "viewer/command_line.h"
#include "viewer/help_path.h"

namespace {

bool QuitViewer(orvex::TObject*, const char*) {
  orvex::Application()->Quit();
  return true;
}

void Print(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  // /LANG=xx chooses the language; it is no argument for the usage rules.
  std::vector<std::string> args(argv + 1, argv + argc);
  const std::optional<std::string> language = orvex::TakeLanguageOption(args);
  // /TOPIC=name opens that topic instead of Contents; no argument either.
  const std::optional<std::string> topic = orvex::viewer::TakeTopicOption(args);
  switch (orvex::dos::FindStandardOption(args)) {
    case orvex::dos::StandardOption::kHelp:
      Print(orvex::viewer::UsageText());
      return 0;
    case orvex::dos::StandardOption::kVersion:
      Print(orvex::dos::VersionText("orview"));
      return 0;
    case orvex::dos::StandardOption::kNone:
      break;
  }
  std::vector<const char*> rest = {argv[0]};
  for (const std::string& arg : args) rest.push_back(arg.c_str());
  const int count = static_cast<int>(rest.size());
  if (orvex::viewer::WantsUsage(count, rest.data())) {
    Print(orvex::viewer::UsageText());
    return orvex::dos::UsageAsked(count, rest.data()) ? 0 : 1;
  }
  std::error_code error;
  const std::string current = std::filesystem::current_path(error).string();
  std::optional<std::string> path =
      error ? std::nullopt : orvex::viewer::HelpFilePath(rest[1], current);
  if (!path) {
    Print(orvex::viewer::kInvalidFileName);
    return 1;
  }
  if (const std::string missing = orvex::dos::MissingTerminal("ORVIEW"); !missing.empty()) {
    std::fputs(missing.c_str(), stderr);
    return 1;
  }

  // A name that does not exist as written is looked for with letter case ignored, the way
  // DOS names are (help.HLP finds help.hlp). A backslash stays an ordinary character.
  if (path->find('\\') == std::string::npos) *path = orvex::dos::FindDosName(*path);
  // A name without a folder that is not in the current folder is looked for on the help path.
  *path = orvex::viewer::ChooseHelpFile(
      rest[1], *path,
      orvex::viewer::HelpPathFolders(std::getenv("ORVEX_HELP_PATH"), std::getenv("XDG_DATA_HOME"),
                                     std::getenv("XDG_DATA_DIRS"), std::getenv("HOME")),
      current);

  // The language of the locale, unless /LANG= says otherwise.
  orvex::TApplication application(orvex::ChooseLanguage(
      language, std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG")));
  orvex::THelpWindow window(1, 1, 80, 25, "ORVEX Help");
  orvex::SetPointerMode(orvex::PointerGlyph);
  orvex::SetFontMode(1);
  application.Start();
  window.Relayout(1, 1, orvex::ScreenColumns(), orvex::ScreenRows());
  window.SetCloseHandler(&QuitViewer, "");
  window.SetClosedHandler(&QuitViewer, "");
  // The window fills the terminal; below its smallest size a note says what size is needed.
  orvex::TScreenFit fit(
      orvex::kHelpWindowMinWidth, orvex::kHelpWindowMinHeight,
      [&window](int columns, int rows) { window.Relayout(1, 1, columns, rows); },
      [&application] { application.Quit(); });
  application.SetResizeHandler([&fit] {
    fit.Follow();
    return true;
  });
  if (window.LoadHelpFile(*path) && topic) window.ShowTopic(*topic, false);
  // The help file was compiled again: the new version in place of the old.
  application.WatchFile(*path, [&window] {
    window.ReloadHelpFile();
    return true;
  });
  window.Open();
  fit.Follow();
  application.Run();
  application.SetResizeHandler(nullptr, "");
  return 0;
}
