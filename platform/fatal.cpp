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
      return "\x92\x8E \x8F\x90\x8E\x82\x90\x80\x8B\x8B\x80 \x92\x84\x90\x8B\x80\x92\x88\x91\x84 "
             "\x8B\x84 \x8F\x90\x8E\x81\x8A\x86\x8B\x80";
    default:
      return "Abnormal program termination";
  }
}

bool inFatal = false;

[[noreturn]] void Finish(const std::string& report, int language) {
  // A fatal error raised while giving the screen back must not loop.
  if (!inFatal) {
    inFatal = true;
    ScreenStop();
  }
  std::string text = dos::ConsoleToUtf8(report, language == kGreek);
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
  PlayTune(0);
  _exit(1);
}

}  // namespace

void FatalError(int code, const char* sourceModule, int line) {
  int language = Language();
  std::string report = "\n\n";
  report += Headline(language);
  if (code != 0) report += " (" + std::to_string(code) + ")";
  report += " :\n";
  report += sourceModule ? sourceModule : "";
  report += " (" + std::to_string(line) + ")\n\n";
  Finish(report, language);
}

void FatalMessage(std::string_view message) {
  std::string report = "\n\n";
  report += message;
  report += "\n\n";
  Finish(report, Language());
}

}  // namespace orvex
