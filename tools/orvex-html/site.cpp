#include "tools/orvex-html/site.h"

#include <cstdio>
#include <memory>
#include <set>
#include <system_error>

#include "host/dos/codepage.h"
#include "host/dos/program_options.h"

namespace orvex::html {
namespace {

using helpfile::HelpAccess;
using helpfile::HelpLine;
using helpfile::HelpTopicText;
using helpfile::TopicEntry;

// Long enough for any sensible name, short enough for every file system.
constexpr std::size_t kMaxStem = 96;
// The viewer's text zone shows at most this many columns.
constexpr int kZoneColumns = 132;

constexpr char kStyle[] =
    R"(/* Colours of the help window: black on white, links green, the selected one yellow. */
html { background: #0000aa; }
body { margin: 0 auto; max-width: 70em; color: #000000; background: #ffffff;
       font-family: "DejaVu Sans Mono", "Liberation Mono", monospace; }
nav { display: flex; flex-wrap: wrap; gap: 0.4em; padding: 0.5em; background: #aaaaaa; }
nav a, nav span { padding: 0.15em 0.8em; color: #000000; background: #00aaaa;
                  text-decoration: none; box-shadow: 0.25em 0.25em 0 #000000; }
nav span { color: #555555; background: #aaaaaa; box-shadow: none; }
nav a:hover, nav a:focus { color: #ffff55; background: #00aa00; outline: none; }
h1 { margin: 0; padding: 0.3em 0.5em; font-size: 1.1em; text-align: center;
     color: #ffffff; background: #0000aa; }
pre { margin: 0; padding: 0.5em; overflow-x: auto; font: inherit; line-height: 1.3; }
pre a { color: #00aa00; text-decoration: none; }
pre a:hover, pre a:focus { color: #ffff55; background: #00aa00; outline: none; }
@media (max-width: 40em) { body { font-size: 0.85em; } }
)";

char FoldAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string Stem(std::string_view name) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string stem;
  for (char c : name) {
    if (stem.size() >= kMaxStem) break;
    const char f = FoldAscii(c);
    if ((f >= 'a' && f <= 'z') || (f >= '0' && f <= '9') || f == '-') {
      stem.push_back(f);
    } else {
      const auto b = static_cast<unsigned char>(c);
      stem += '_';
      stem += kHex[b >> 4];
      stem += kHex[b & 15];
    }
  }
  return stem.empty() ? "_" : stem;
}

// A caption without its hot key mark; a doubled tilde stands for a tilde.
std::string Caption(std::string_view label) {
  std::string out;
  for (std::size_t i = 0; i < label.size(); ++i) {
    if (label[i] == '~') {
      if (i + 1 < label.size() && label[i + 1] == '~') out.push_back(label[++i]);
      continue;
    }
    out.push_back(label[i]);
  }
  return out;
}

// The hot key letter of a caption in lower case, or 0.
char HotKey(std::string_view label) {
  for (std::size_t i = 0; i + 1 < label.size(); ++i) {
    if (label[i] != '~') continue;
    if (label[i + 1] == '~') {
      ++i;
      continue;
    }
    const char c = FoldAscii(label[i + 1]);
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ? c : 0;
  }
  return 0;
}

class Site {
 public:
  Site(HelpAccess& help, const SiteTexts& texts)
      : help_(help), texts_(texts), names_(PageNames(help.topics())) {
    contents_ = help.FindTopic("Contents");
    index_ = help.FindTopic("Index");
  }

  int first() const { return contents_ >= 0 ? contents_ : index_; }
  const std::string& name(int topic) const { return names_[static_cast<std::size_t>(topic)]; }

  // The page of a topic, or the empty page for -1.
  std::string Page(int topic, const HelpTopicText& text) const {
    std::string title;
    if (topic >= 0) {
      const std::string& topicName = help_.topics()[static_cast<std::size_t>(topic)].name;
      if (topic == index_) {
        title = texts_.indexTitle;
      } else if (!text.title.empty()) {
        title = text.title;
      } else {
        title = topicName;
      }
    }
    const std::string shownTitle = HtmlText(title);
    std::string page =
        "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>";
    page += shownTitle.empty() ? std::string("&nbsp;") : shownTitle;
    page += "</title>\n<link rel=\"stylesheet\" href=\"style.css\">\n</head>\n<body>\n<nav>\n";
    const TopicEntry* entry =
        topic >= 0 ? &help_.topics()[static_cast<std::size_t>(topic)] : nullptr;
    Button(page, texts_.contents, contents_, "");
    Button(page, texts_.index, index_, "");
    Button(page, texts_.previous, entry ? entry->previous : -1, "prev");
    Button(page, texts_.next, entry ? entry->next : -1, "next");
    page += "</nav>\n<main>\n<h1>";
    page += shownTitle.empty() ? std::string("&nbsp;") : shownTitle;
    // The parser drops one line feed right behind <pre>, so a first empty line survives.
    page += "</h1>\n<pre>\n";
    for (const HelpLine& original : text.lines) {
      HelpLine line = original;
      helpfile::CutLine(line, kZoneColumns);
      std::size_t at = 0;
      for (const helpfile::HelpLink& link : line.links) {
        const auto from = static_cast<std::size_t>(link.firstColumn - 1);
        const auto to = static_cast<std::size_t>(link.lastColumn);
        page += HtmlText(std::string_view(line.text).substr(at, from - at));
        const std::string key = HtmlText(std::string_view(line.text).substr(from, to - from));
        if (link.topic >= 0) {
          page += "<a href=\"" + name(link.topic) + "\">" + key + "</a>";
        } else {
          page += key;  // no such topic: the key word as plain text
        }
        at = to;
      }
      page += HtmlText(std::string_view(line.text).substr(at));
      page += '\n';
    }
    page += "</pre>\n</main>\n</body>\n</html>\n";
    return page;
  }

 private:
  void Button(std::string& page, const std::string& label, int target, const char* rel) const {
    const std::string caption = HtmlText(Caption(label));
    if (target < 0) {
      page += "<span aria-disabled=\"true\">" + caption + "</span>\n";
      return;
    }
    page += "<a href=\"" + name(target) + "\"";
    if (*rel) page += std::string(" rel=\"") + rel + "\"";
    if (const char key = HotKey(label)) page += std::string(" accesskey=\"") + key + "\"";
    page += ">" + caption + "</a>\n";
  }

  HelpAccess& help_;
  const SiteTexts& texts_;
  std::vector<std::string> names_;
  int contents_ = -1;
  int index_ = -1;
};

bool WriteFile(const std::filesystem::path& path, const std::string& bytes, std::string& error) {
  std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "wb"), std::fclose);
  bool ok = f && std::fwrite(bytes.data(), 1, bytes.size(), f.get()) == bytes.size();
  if (f) ok = std::fclose(f.release()) == 0 && ok;
  if (!ok) error = "cannot write " + dos::NameToUtf8(path.string());
  return ok;
}

}  // namespace

std::vector<std::string> PageNames(const std::vector<TopicEntry>& topics) {
  std::set<std::string> used = {"index", "style"};
  std::vector<std::string> names;
  names.reserve(topics.size());
  for (const TopicEntry& topic : topics) {
    const std::string stem = Stem(topic.name);
    std::string candidate = stem;
    for (int n = 2; used.contains(candidate); ++n) candidate = stem + "-" + std::to_string(n);
    used.insert(candidate);
    names.push_back(candidate + ".html");
  }
  return names;
}

std::string HtmlText(std::string_view cp437) {
  std::string out;
  out.reserve(cp437.size());
  for (char c : cp437) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        if (c >= 0x20 && c < 0x7F) {
          out.push_back(c);
        } else {
          dos::AppendUtf8(out, dos::Cp437Glyph(static_cast<std::uint8_t>(c)));
        }
    }
  }
  return out;
}

bool WriteSite(HelpAccess& help, const std::filesystem::path& folder, const SiteTexts& texts,
               std::string& error) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec || !std::filesystem::is_directory(folder)) {
    error = "cannot make the folder " + dos::NameToUtf8(folder.string());
    return false;
  }
  const Site site(help, texts);
  HelpTopicText text;
  for (int topic = 0; topic < help.topicCount(); ++topic) {
    if (!help.LoadTopic(topic, text)) {
      error =
          dos::NameToUtf8(help.message().caption) + ": " +
          dos::ConsoleToUtf8(help.message().number == helpfile::kMessageNotFound ? texts.notFound
                                                                                 : texts.invalid);
      return false;
    }
    const std::string page = site.Page(topic, text);
    if (!WriteFile(folder / site.name(topic), page, error)) return false;
    if (topic == site.first() && !WriteFile(folder / "index.html", page, error)) return false;
  }
  if (site.first() < 0 && !WriteFile(folder / "index.html", site.Page(-1, {}), error)) {
    return false;
  }
  return WriteFile(folder / "style.css", kStyle, error);
}

int RunOrvexHtml(const std::vector<std::string>& args, const SiteTexts& texts, std::ostream& out,
                 std::ostream& err) {
  static constexpr char kUsage[] =
      "Usage: orvex-html HELPFILE OUTDIR\n"
      "Writes the topics of a hypertext help file as a static web site into OUTDIR:\n"
      "one page per topic, index.html opening the Contents topic.\n";
  const dos::StandardOption option = dos::FindStandardOption(args);
  if (option == dos::StandardOption::kVersion) {
    out << dos::VersionText("orvex-html");
    return 0;
  }
  // Asked for (no argument, --help, -h) the usage page is a success.
  if (args.empty() || option == dos::StandardOption::kHelp ||
      (args.size() == 1 && args[0] == "-h")) {
    out << kUsage;
    return 0;
  }
  if (args.size() != 2) {
    err << kUsage;
    return 1;
  }
  // A bare name means the current folder here, not the folder of the program.
  std::error_code ec;
  std::filesystem::path path = std::filesystem::absolute(args[0], ec);
  if (ec) path = args[0];
  helpfile::HelpAccess help;
  if (!help.ReadHelpIndex(path.string())) {
    err << "orvex-html: " << dos::NameToUtf8(args[0]) << ": "
        << dos::ConsoleToUtf8(help.message().number == helpfile::kMessageNotFound ? texts.notFound
                                                                                  : texts.invalid)
        << "\n";
    return 1;
  }
  std::string error;
  if (!WriteSite(help, args[1], texts, error)) {
    err << "orvex-html: " << error << "\n";
    return 1;
  }
  return 0;
}

}  // namespace orvex::html
