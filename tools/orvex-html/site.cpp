/*
 * Turns a hypertext help file into a static web site: one HTML page per topic, plus index.html,
 * style.css, search.js and search-index.js. WriteSite loads each topic through HelpAccess and has
 * Site render it. PageNames gives every topic a unique file name, which pages, buttons and the
 * search index all share. Help text is code page 437 and becomes UTF-8 through HtmlText or Glyphs.
 * SearchIndexScript then reads every topic again in search order into a script. The search script
 * loads it on first use, together with a table of all 256 bytes and their folded forms, so that
 * the browser matches words the way the viewer does.
 */
#include "tools/orvex-html/site.h"

#include <cstdio>
#include <memory>
#include <set>
#include <system_error>

#include "helpfile/text_match.h"
#include "helpfile/topic_search.h"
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

// Written unchanged as style.css, the name every page links.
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
nav form { margin-left: auto; }
nav input { font: inherit; padding: 0.15em 0.4em; width: 14em; max-width: 45vw;
            border: 0; box-shadow: 0.25em 0.25em 0 #000000; }
#results { padding: 0.5em; }
#results h2 { margin: 0 0 0.6em; font-size: 1em; }
#results ol { margin: 0; padding-left: 2.5em; }
#results li { margin-bottom: 0.5em; }
#results a { color: #00aa00; text-decoration: none; }
#results a:hover, #results a:focus { color: #ffff55; background: #00aa00; outline: none; }
#results .count { color: #555555; }
#results pre { margin: 0.1em 0 0; white-space: pre-wrap; }
#results mark { color: #000000; background: #ffff55; }
@media (max-width: 40em) { body { font-size: 0.85em; } }
)";

// The search of every page: the words typed into the box, or ?q= in the address, are
// matched over search-index.js (loaded the first time, by a script element, so that it
// works without a server) the way the viewer's search of all topics matches them.
constexpr char kSearchScript[] = R"((function () {
  "use strict";
  var texts = @TEXTS@;
  var MOST_WORDS = 80;  // what the viewer's words field holds
  var index = null, folded = null, fold = null, changing = null, waiting = [];

  window.orvexSearchIndex = function (data) {
    index = data;
    fold = new Map();
    var changed = "";
    for (var i = 0; i < data.glyphs.length; i++) {
      fold.set(data.glyphs[i], data.folded[i]);
      if (data.glyphs[i] !== data.folded[i]) changed += data.glyphs[i];
    }
    changing = new RegExp("[" + changed.replace(/[\]\\^-]/g, "\\$&") + "]", "g");
    folded = data.topics.map(function (t) { return foldText(t[2]); });
    var ready = waiting;
    waiting = [];
    ready.forEach(function (f) { f(); });
  };

  function foldText(text) {
    return text.replace(changing, function (c) { return fold.get(c); });
  }
  // A character no glyph has can match nothing.
  function foldWords(words) {
    var out = "";
    for (var i = 0; i < words.length; i++) {
      out += fold.has(words[i]) ? fold.get(words[i]) : "\uffff";
    }
    return out;
  }
  function trimWords(q) {
    return q.slice(0, MOST_WORDS).replace(/^ +| +$/g, "");
  }
  function load(done) {
    if (index) return done();
    waiting.push(done);
    if (waiting.length > 1) return;
    var script = document.createElement("script");
    script.src = "search-index.js";
    document.head.appendChild(script);
  }

  // Every topic holding the words: [topic, matches, first line holding one].
  function search(words) {
    var w = foldWords(words), found = [];
    for (var t = 0; t < folded.length; t++) {
      var text = folded[t], count = 0, first = -1;
      for (var at = text.indexOf(w); at >= 0; at = text.indexOf(w, at + w.length)) {
        if (first < 0) first = at;
        count++;
      }
      if (count === 0) continue;
      // The first line holding a match, the match marked (the fold keeps every position).
      var original = index.topics[t][2];
      var from = original.lastIndexOf("\n", first) + 1, to = original.indexOf("\n", first);
      var line = original.slice(from, to < 0 ? original.length : to);
      var lead = line.length - line.replace(/^ +/, "").length;
      var at = Math.max(first - from, lead);
      found.push([t, count, line.slice(lead, at), line.slice(at, first - from + w.length),
                  line.slice(first - from + w.length)]);
    }
    return found;
  }

  var form = document.querySelector("form[role=search]");
  var box = form.querySelector("input");
  var results = document.getElementById("results");
  var main = document.querySelector("main");
  var started = 0;

  function show(words, found) {
    results.textContent = "";
    var heading = document.createElement("h2");
    var matches = 0;
    found.forEach(function (f) { matches += f[1]; });
    heading.textContent = found.length === 0 ? texts.noResult :
        texts.caption.replace(/%([123])/g, function (m, n) {
          return n === "1" ? words : n === "2" ? String(matches) : String(found.length);
        });
    results.appendChild(heading);
    var list = document.createElement("ol");
    found.forEach(function (f) {
      var topic = index.topics[f[0]];
      var item = document.createElement("li");
      var link = document.createElement("a");
      link.href = topic[0];
      link.textContent = topic[1];
      var count = document.createElement("span");
      count.className = "count";
      count.textContent = String(f[1]);
      var line = document.createElement("pre");
      var mark = document.createElement("mark");
      mark.textContent = f[3];
      line.append(f[2], mark, f[4]);
      item.append(link, " ", count, line);
      list.appendChild(item);
    });
    if (found.length > 0) results.appendChild(list);
    // How long the search took, and when it was shown after the page was asked for.
    results.setAttribute("data-ms", String(Math.round(performance.now() - started)));
    results.setAttribute("data-at", String(Math.round(performance.now())));
    results.hidden = false;
    main.hidden = true;
  }

  function run(q) {
    var words = trimWords(q);
    if (words === "") {
      results.hidden = true;
      main.hidden = false;
      return;
    }
    started = performance.now();
    load(function () {
      if (trimWords(box.value) === words) show(words, search(words));
    });
  }
  function remember(q) {
    try {
      history.replaceState(null, "", q === "" ? location.pathname : "?q=" + encodeURIComponent(q));
    } catch (e) {}
  }

  var timer = 0;
  box.addEventListener("input", function () {
    clearTimeout(timer);
    timer = setTimeout(function () { remember(box.value); run(box.value); }, 150);
  });
  form.addEventListener("submit", function (e) {
    e.preventDefault();
    remember(box.value);
    run(box.value);
  });
  var asked = new URLSearchParams(location.search).get("q");
  if (asked) {
    box.value = asked.slice(0, MOST_WORDS);
    run(asked);
  }
})();
)";

// A text as a JavaScript string literal.
std::string JsString(std::string_view utf8) {
  // Only backslash, double quote and line feed are escaped; all other bytes, UTF-8 sequences
  // included, pass through. For example, say "hi" becomes "say \"hi\"" with the outer quotes
  // added.
  std::string out = "\"";
  for (char c : utf8) {
    if (c == '\\' || c == '"') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else {
      out.push_back(c);
    }
  }
  return out + "\"";
}

// Each byte, including those below 0x20, becomes the UTF-8 of one code page 437 glyph. That gives
// one code point per byte, which keeps positions in the folded and the original texts equal for
// the search script.
std::string Glyphs(std::string_view cp437) {
  std::string out;
  for (char c : cp437) dos::AppendUtf8(out, dos::Cp437Glyph(static_cast<std::uint8_t>(c)));
  return out;
}

// Only ASCII letters are lowered; bytes from 0x80 up stay as they are.
char FoldAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Builds a file stem. Lower-case letters, digits and '-' are kept, and every other byte, '_'
// included, becomes '_' plus two hex digits; for example "Open File" gives "open_20file". Bytes
// stop being added once the stem reaches 96 characters, so a final escape can take it to 98. An
// empty name gives "_".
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
  // For example "~F~ile" gives "File" and "a~~b" gives "a~b"; a lone tilde at the end is dropped.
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
  // Returns at the first single tilde that has a character after it, skipping "~~" pairs. "~N~ext"
  // gives 'n', and a mark on anything but an ASCII letter or digit gives 0.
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

// Renders topic pages. It keeps the help access and the texts by reference, so both must outlive
// it.
class Site {
 public:
  // The names are computed once, so every page and button links a topic by the same file name.
  // Contents and Index are looked up by exactly these names; a missing one stays -1.
  Site(HelpAccess& help, const SiteTexts& texts)
      : help_(help), texts_(texts), names_(PageNames(help.topics())) {
    contents_ = help.FindTopic("Contents");
    index_ = help.FindTopic("Index");
  }

  // The topic whose page is also written as index.html: Contents, else Index, else -1.
  int first() const { return contents_ >= 0 ? contents_ : index_; }
  // topic must be a valid topic number; it is not checked.
  const std::string& name(int topic) const { return names_[static_cast<std::size_t>(topic)]; }
  const std::vector<std::string>& names() const { return names_; }

  // The page of a topic, or the empty page for -1.
  std::string Page(int topic, const HelpTopicText& text) const {
    // The Index topic takes the configured index title, any other topic its own title, falling
    // back to the topic name; topic -1 leaves the title empty.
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
    // An empty title element would be blank, so a non-breaking space stands in.
    page += shownTitle.empty() ? std::string("&nbsp;") : shownTitle;
    page += "</title>\n<link rel=\"stylesheet\" href=\"style.css\">\n</head>\n<body>\n<nav>\n";
    const TopicEntry* entry =
        topic >= 0 ? &help_.topics()[static_cast<std::size_t>(topic)] : nullptr;
    // A missing target, such as no previous topic, becomes a greyed span instead of a link.
    Button(page, texts_.contents, contents_, "");
    Button(page, texts_.index, index_, "");
    Button(page, texts_.previous, entry ? entry->previous : -1, "prev");
    Button(page, texts_.next, entry ? entry->next : -1, "next");
    const std::string search = HtmlText(texts_.search);
    // maxlength 80 matches MOST_WORDS in the search script, so the box and a ?q= address are cut
    // to the same length.
    page +=
        "<form role=\"search\"><input type=\"search\" name=\"q\" maxlength=\"80\" "
        "placeholder=\"" +
        search + "\" aria-label=\"" + search + "\"></form>\n";
    // The results section starts hidden; the search script fills it and swaps it with main.
    page += "</nav>\n<section id=\"results\" aria-live=\"polite\" hidden><h2>" + search +
            "</h2></section>\n<main>\n<h1>";
    page += shownTitle.empty() ? std::string("&nbsp;") : shownTitle;
    // The parser drops one line feed right behind <pre>, so a first empty line survives.
    page += "</h1>\n<pre>\n";
    for (const HelpLine& original : text.lines) {
      HelpLine line = original;
      // The line is copied and cut to the viewer's 132-column zone before its links are placed,
      // leaving the loaded text unchanged.
      helpfile::CutLine(line, kZoneColumns);
      std::size_t at = 0;
      for (const helpfile::HelpLink& link : line.links) {
        // Link columns are 1-based and inclusive: firstColumn 5 and lastColumn 9 cover text[4, 9),
        // five characters. Links are taken in column order.
        const auto from = static_cast<std::size_t>(link.firstColumn - 1);
        const auto to = static_cast<std::size_t>(link.lastColumn);
        page += HtmlText(std::string_view(line.text).substr(at, from - at));
        const std::string key = HtmlText(std::string_view(line.text).substr(from, to - from));
        // A negative topic is a link whose target topic does not exist.
        if (link.topic >= 0) {
          page += "<a href=\"" + name(link.topic) + "\">" + key + "</a>";
        } else {
          page += key;  // no such topic: the key word as plain text
        }
        // The next stretch of plain text starts right after the key word.
        at = to;
      }
      page += HtmlText(std::string_view(line.text).substr(at));
      page += '\n';
    }
    // search.js is loaded at the end of the body because it looks up the form, the results section
    // and main as soon as it runs.
    page += "</pre>\n</main>\n<script src=\"search.js\"></script>\n</body>\n</html>\n";
    return page;
  }

 private:
  // rel adds "prev" or "next" as the link relation, and an empty rel adds none. A hot key marked
  // in the label becomes the link's accesskey.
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

  // The topic list read through help_ must match the one names_ was built from.
  HelpAccess& help_;
  const SiteTexts& texts_;
  std::vector<std::string> names_;
  // Topic numbers of the Contents and Index topics, or -1 when the help file has none.
  int contents_ = -1;
  int index_ = -1;
};

// Overwrites the file. Success needs both a complete fwrite and a clean fclose.
bool WriteFile(const std::filesystem::path& path, const std::string& bytes, std::string& error) {
  std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "wb"), std::fclose);
  bool ok = f && std::fwrite(bytes.data(), 1, bytes.size(), f.get()) == bytes.size();
  // fclose is called by hand so that its result counts; release keeps the deleter from closing the
  // file a second time.
  if (f) ok = std::fclose(f.release()) == 0 && ok;
  if (!ok) error = "cannot write " + dos::NameToUtf8(path.string());
  return ok;
}

}  // namespace

std::vector<std::string> PageNames(const std::vector<TopicEntry>& topics) {
  // "index" and "style" are reserved, so no topic page can take the name index.html or style.css.
  std::set<std::string> used = {"index", "style"};
  std::vector<std::string> names;
  names.reserve(topics.size());
  for (const TopicEntry& topic : topics) {
    const std::string stem = Stem(topic.name);
    std::string candidate = stem;
    // Repeats get numbered suffixes in topic order: "Intro", "intro" and "INTRO" give intro.html,
    // intro-2.html and intro-3.html. A suffixed name is itself checked against the used set.
    for (int n = 2; used.contains(candidate); ++n) candidate = stem + "-" + std::to_string(n);
    used.insert(candidate);
    names.push_back(candidate + ".html");
  }
  return names;
}

// Escapes &, <, > and " and passes printable ASCII through. Every other byte, controls and 0x7F
// included, becomes the UTF-8 of its code page 437 glyph. This works whether char is signed or
// not, because a byte from 0x80 up fails one of the two range tests either way.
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

bool SearchIndexScript(HelpAccess& help, const std::vector<std::string>& pages,
                       const std::string& indexCaption, std::string& script) {
  // Position i of the glyph table pairs with position i of the folded table, so the search script
  // can fold text the way FoldKeyChar does.
  std::string bytes(256, '\0'), folded(256, '\0');
  for (int b = 0; b < 256; ++b) {
    bytes[static_cast<std::size_t>(b)] = static_cast<char>(b);
    folded[static_cast<std::size_t>(b)] =
        static_cast<char>(helpfile::FoldKeyChar(static_cast<unsigned char>(b)));
  }
  script = "orvexSearchIndex({\n\"glyphs\": " + JsString(Glyphs(bytes)) +
           ",\n\"folded\": " + JsString(Glyphs(folded)) + ",\n\"topics\": [\n";
  bool first = true;
  // Topics are read in SearchOrder, so results come out in that order. Each topic becomes [page,
  // title, text], which the search script reads as topic[0], topic[1] and topic[2]. The callback
  // always returns true.
  const bool read = help.ReadTopics(
      helpfile::SearchOrder(help.topics()), [&](int topic, const HelpTopicText& text) {
        std::string lines;
        for (const HelpLine& line : text.lines) {
          // Lines are joined with line feeds only between them, with none after the last.
          if (&line != &text.lines.front()) lines += '\n';
          lines += Glyphs(helpfile::ZoneLineText(line.text));
        }
        const std::string title =
            helpfile::ResultTitle(text.title, topic, help.topics(), indexCaption);
        // Commas go only between entries.
        script += first ? "[" : ",\n[";
        first = false;
        script += JsString(pages[static_cast<std::size_t>(topic)]) + ", " +
                  JsString(Glyphs(title)) + ", " + JsString(lines) + "]";
        return true;
      });
  // The file is a single call to orvexSearchIndex, which the search script defines before adding
  // the script element. Loading it this way needs no server.
  script += "\n]});\n";
  return read;
}

bool WriteSite(HelpAccess& help, const std::filesystem::path& folder, const SiteTexts& texts,
               std::string& error) {
  // The files are written in a fixed order: every topic page, an empty index page when there is
  // neither Contents nor Index, style.css, search.js, then search-index.js. The first failure
  // stops the run, and files already written stay.
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec || !std::filesystem::is_directory(folder)) {
    error = "cannot make the folder " + dos::NameToUtf8(folder.string());
    return false;
  }
  // The help file's own message when it cannot be read again.
  auto unreadable = [&] {
    // The message number chooses between the not-found text and the invalid-file text.
    error = dos::NameToUtf8(help.message().caption) + ": " +
            dos::ConsoleToUtf8(help.message().number == helpfile::kMessageNotFound ? texts.notFound
                                                                                   : texts.invalid);
    return false;
  };
  const Site site(help, texts);
  HelpTopicText text;
  // One HelpTopicText is reused for every topic, and LoadTopic refills it each time.
  for (int topic = 0; topic < help.topicCount(); ++topic) {
    if (!help.LoadTopic(topic, text)) return unreadable();
    const std::string page = site.Page(topic, text);
    if (!WriteFile(folder / site.name(topic), page, error)) return false;
    // index.html is a copy of the first page, and its relative links work because it sits in the
    // same folder.
    if (topic == site.first() && !WriteFile(folder / "index.html", page, error)) return false;
  }
  // With neither Contents nor Index, index.html is an empty page whose four buttons are all
  // greyed.
  if (site.first() < 0 && !WriteFile(folder / "index.html", site.Page(-1, {}), error)) {
    return false;
  }
  if (!WriteFile(folder / "style.css", kStyle, error)) return false;
  std::string index;
  if (!SearchIndexScript(help, site.names(), texts.indexTitle, index)) return unreadable();
  std::string script = kSearchScript;
  const std::string words = "{caption: " + JsString(dos::ConsoleToUtf8(texts.resultCaption)) +
                            ", noResult: " + JsString(dos::ConsoleToUtf8(texts.noResult)) + "}";
  // 7 is the length of "@TEXTS@", which the script text contains exactly once.
  script.replace(script.find("@TEXTS@"), 7, words);
  // && stops at the first write that fails, so search-index.js is written only after search.js.
  return WriteFile(folder / "search.js", script, error) &&
         WriteFile(folder / "search-index.js", index, error);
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
  // Any other argument count prints the usage to err and fails with status 1.
  if (args.size() != 2) {
    err << kUsage;
    return 1;
  }
  // A bare name means the current folder here, not the folder of the program.
  std::error_code ec;
  // A relative name is made absolute against the current folder; if that fails, the name is used
  // as given.
  std::filesystem::path path = std::filesystem::absolute(args[0], ec);
  if (ec) path = args[0];
  helpfile::HelpAccess help;
  // The help access's message number chooses between the not-found text and the invalid-file text.
  if (!help.ReadHelpIndex(path.string())) {
    err << "orvex-html: " << dos::NameToUtf8(args[0]) << ": "
        << dos::ConsoleToUtf8(help.message().number == helpfile::kMessageNotFound ? texts.notFound
                                                                                  : texts.invalid)
        << "\n";
    return 1;
  }
  std::string error;
  // args[1] is the output folder, converted to a filesystem path for WriteSite.
  if (!WriteSite(help, args[1], texts, error)) {
    err << "orvex-html: " << error << "\n";
    return 1;
  }
  return 0;
}

}  // namespace orvex::html
