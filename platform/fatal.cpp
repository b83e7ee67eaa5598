// The screen is given back before anything is written, so the report lands on the normal
// screen; the process then ends at once, without exit handlers or static destructors.
#include "fatal.h"

#include <unistd.h>

#include <cstdio>
#include <string>

#include "host/dos/codepage.h"
#include "platform/screen.h"
#include "platform/tune.h"
#include "platform/vocabulary.h"

namespace orvex {

namespace {

// Headlines in the code page of the screen font (437, 737 for Greek).
const char* Headline(int language) {
  // Languages without a case of their own get the English headline.
  switch (language) {
    case kFrench:
      return "Sortie anormale du programme";
    case kGerman:
      return "Abnormales Programmende";
    case kItalian:
      return "Programma terminato in modo non corretto";
    case kSpanish:
      return "Terminaci\xA2n anormal del programa";
    case kDutch:
      return "Programma abnormaal be\x89indigen";
    case kGreek:
      // These bytes are in code page 737; Finish converts them with the Greek table because the
      // language is Greek.
      return "\x92\x8E \x8F\x90\x8E\x82\x90\x80\x8B\x8B\x80 \x92\x84\x90\x8B\x80\x92\x88\x91\x84 "
             "\x8B\x84 \x8F\x90\x8E\x81\x8A\x86\x8B\x80";
    default:
      return "Abnormal program termination";
  }
}

// The library's rules in words, for the line that follows a numbered report. Line 0 stands for
// any line of the module; a rule with a line of its own comes first.
struct Rule {
  int code;
  const char* module;
  int line;
  const char* text;
};

constexpr Rule kRules[] = {
    {0, "tobject", 0, "a caption was set to a null text. Pass \"\" for an empty caption."},
    {1, "tobject", 0,
     "an object was made inside a window that is open on the screen. Make a window's controls "
     "before you Open it, or Close it first."},
    {2, "tobject", 0,
     "an object was destroyed while it still had children, such as a window destroyed before "
     "its buttons. Destroy the children first: declare a window before the controls in it, so "
     "that they are destroyed before it."},
    {3, "tobject", 0,
     "a child was given an owner that cannot hold children (a push button, a scroll bar, a "
     "text zone's bars) or whose window is open. Make controls in a window or a group, before "
     "the window is opened."},
    {4, "tobject", 0,
     "an object was destroyed while its window was open on the screen. Close the window, or let "
     "Run end (it closes every window), before its objects are destroyed."},
    {15, "tobject", 0,
     "the focus had to go back to the window when its focused object was removed or disabled, "
     "and the window refused it. A window's Focus must accept the focus."},
    {30, "tobject", 0,
     "RemoveChild was given an id that the object does not know. Remove a child once, with the "
     "id its owner gave it (Id())."},
    {6, "tgroup", 0,
     "a group was told to focus a child that is disabled. Enable the child first, or focus "
     "another one."},
    {0, "twindow", 0,
     "a window was opened while it had a cell buffer, or closed while it had none. Open and "
     "close windows with Open and Close only."},
    {10, "twindow", 0,
     "a window was made before the application object. Make the TApplication first, before "
     "every window, so that it is also destroyed last."},
    {11, "twindow", 0,
     "a window was destroyed while it was open on the screen. Close it first, or let Run end "
     "(it closes every window) before it is destroyed."},
    {0, "tpushbut", 0,
     "a push button was made without an owner. Give it its window, or a group in the window, "
     "as the first argument."},
    {17, "tpushbut", 0,
     "a push button was drawn pressed while it was not the focused default button. Press "
     "buttons with Press, which draws them as it should."},
    {0, "tapplica", 0,
     "the window manager found a window in a state it cannot be in: a key or a press for a top "
     "window without the focus, a window unregistered while open, or a broken window stack. "
     "Move the focus with Focus and FocusChild, open and close windows with Open and Close."},
    {9, "tapplica", 0,
     "a second application object was made. A program has one TApplication; reach it from "
     "anywhere with orvex::Application()."},
    {21, "tapplica", 0,
     "the application object was destroyed while its event loop ran. End the loop with Quit and "
     "destroy the application after Run has returned."},
    {22, "tapplica", 0,
     "the application object was destroyed while a window was still open or still existed. "
     "Destroy every window before the application: declare the application first, so that it "
     "is destroyed last."},
    {23, "tapplica", 0, "Start was called twice. Call Start once, before the first Open."},
    {24, "tapplica", 0,
     "Run was called before Start, or while the event loop ran. Call Start, Open a window, then "
     "Run once."},
    {26, "tapplica", 0,
     "a window was looked up by an id that no window has. Look windows up only by the ids of "
     "windows that exist (WindowId())."},
    {27, "tapplica", 0,
     "a window stack level outside 1 to OpenCount() was asked for. Ask only for levels from 1 "
     "to OpenCount()."},
    {29, "tapplica", 0,
     "a window was opened before the application was started. Call Start on the application "
     "before the first Open."},
    {32, "tapplica", 0,
     "a step of the event loop ran while the application was not started. Call Start before "
     "Step or Run."},
    {0, "ttextzn", 1429,
     "a text line number outside 1 to the zone's line count was used. Check line numbers "
     "against LineCount()."},
    {0, "ttextzn", 3739,
     "characters were inserted into an editable text zone without the focus. Focus the zone "
     "first."},
    {0, "ttextzn", 0,
     "a text zone's editing found its text in a state it cannot be in. Change a zone's text "
     "through its own operations only."},
    {31, "ttextzn", 0,
     "a text line longer than the zone's maximum line length was stored. Cut lines to the "
     "length the zone was made with."},
    {0, "thelptz", 0,
     "a help topic's text was read while the help file was not open or could not be "
     "positioned. Show topics with ShowTopic and the help window's other operations, which "
     "open the file themselves."},
};

// Set before the screen is given back, so a fatal error raised inside ScreenStop skips that step
// and goes straight to writing its report.
bool inFatal = false;

// The screen comes back first, then the report is converted, written and flushed, and the process
// ends. The rule text has no line end of its own, so one is added here.
[[noreturn]] void Finish(const std::string& report, int language, const std::string& rule = {}) {
  // A fatal error raised while giving the screen back must not loop.
  if (!inFatal) {
    inFatal = true;
    ScreenStop();
  }
  // The report is in code-page bytes; the Greek flag picks the 737 table, and 437 is used
  // otherwise.
  std::string text = dos::ConsoleToUtf8(report, language == kGreek);
  if (!rule.empty()) text += rule + "\n";
  std::fwrite(text.data(), 1, text.size(), stderr);
  // The flush matters because _exit does not flush stdio buffers.
  std::fflush(stderr);
  PlayTune(0);
  _exit(1);
}

}  // namespace

void FatalError(int code, const char* sourceModule, int line) {
  int language = Language();
  std::string report = "\n\n";
  report += Headline(language);
  // Code 0 leaves out the number in parentheses.
  if (code != 0) report += " (" + std::to_string(code) + ")";
  report += " :\n";
  // A null module prints an empty name; FatalRuleText then gives no rule.
  report += sourceModule ? sourceModule : "";
  report += " (" + std::to_string(line) + ")\n\n";
  Finish(report, language, FatalRuleText(code, sourceModule, line));
}

std::string FatalRuleText(int code, const char* sourceModule, int line) {
  if (sourceModule == nullptr) return {};
  const std::string_view module(sourceModule);
  const Rule* found = nullptr;
  for (const Rule& rule : kRules) {
    if (rule.code != code || module != rule.module) continue;
    if (rule.line == line) {
      found = &rule;
      break;
    }
    if (rule.line == 0 && found == nullptr) found = &rule;
  }
  // No rule has this code for this module, so the report gets no extra line.
  if (found == nullptr) return {};
  // Gives "module code: text" without a line end; Finish adds it.
  return std::string(module) + " " + std::to_string(code) + ": " + found->text;
}

// The same framing as FatalError, with a blank line before and after, but no headline, no module
// or line and no rule line. The message goes through the same code-page conversion.
void FatalMessage(std::string_view message) {
  std::string report = "\n\n";
  report += message;
  report += "\n\n";
  Finish(report, Language());
}

}  // namespace orvex
