/*
 * Turns Markdown files into the text of one help source. The Converter parses each file with
 * cmark-gfm, with its table extension. Run then makes topics from the top-level headings of every
 * file, with names, keys and link anchors, before it renders any file, because a link in one file
 * may point to a heading in a later one. Rendering lays block and inline content out as code page
 * 437 lines of at most width columns, with links to converted topics written as references. Source
 * then writes a Contents topic and every topic in order. The shared position in file_ and line_
 * tags each note with a file and line.
 */
#include "tools/orvex-md/markdown.h"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string_view>

#include "compiler/compilation.h"
#include "helpfile/text_match.h"
#include "host/dos/codepage.h"

namespace orvex::md {
namespace {

namespace fs = std::filesystem;

// A piece of laid-out text in code page 437; a reference to a topic when target >= 0.
struct Frag {
  std::string text;
  // Index into topics_ of the referenced topic; -1 for plain text.
  int target = -1;
};
using Inline = std::vector<Frag>;
// A hard line break inside a paragraph (never part of a reference).
constexpr char kBreak[] = "\n";

// Differs from -1, a waiting plain blank, and from any topic index, a blank inside a reference.
constexpr int kNone = -2;  // no separator waiting
// Below this many columns for its text a block keeps the indent it has.
constexpr int kMinRoom = 10;
// The compiler reads a source line in pieces of at most 2001 characters: a longer code line
// would come back as two lines, the second one read as a command.
constexpr std::size_t kLongestLine = 1000;
// The stem stops growing at this many characters, before any "-2" suffix is added.
constexpr std::size_t kLongestName = 40;
// Titles and the first comment stay far below the compiler's 2001 characters a line.
constexpr std::size_t kLongestTitle = 200;

constexpr char kRule = '\xC4';      // ─
constexpr char kBar[] = "\xB3 ";    // │ and a blank: the mark of a block quote
constexpr char kBullet[] = "\xF9";  // ∙

// A topic's key is written in the Contents and [kw] lines and is the text of an empty link to it;
// RenderFile fills its lines.
struct Topic {
  std::string name;   // ASCII: letters, digits, '-'
  std::string title;  // code page 437, references broken
  std::string key;    // the title as a reference's key word: no brackets
  int file = -1;
  int depth = 0;  // nesting of its heading under the file's earlier headings
  int line = 0;
  std::vector<std::string> lines;
};

struct FileState {
  // Lexically normalised so that Resolve can compare it with a link's path by ==.
  fs::path absolute;
  std::string shown;
  // Index of the topic a link with no fragment leads to.
  int firstTopic = -1;
  std::vector<std::pair<std::string, int>> anchors;  // heading anchor, topic
  // Owned by the Converter's docs_, which frees it.
  cmark_node* doc = nullptr;
};

struct DocFree {
  void operator()(cmark_node* n) const { cmark_node_free(n); }
};

// UTF-8 decoded; a malformed sequence is U+FFFD (the parser already replaced those).
std::u32string Decode(std::string_view s) {
  std::u32string out;
  // The count of continuation bytes comes from the lead byte; a stray continuation byte (80h–BFh)
  // gets 9 and so fails. Example: C3 A9 has one follower, giving (3 << 6) | 29h = E9h. A bad or
  // truncated sequence yields U+FFFD and moves on by one byte only.
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    const std::size_t follow = b < 0x80 ? 0 : b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 9;
    char32_t ch = follow == 0 ? b : follow == 1 ? (b & 0x1F) : follow == 2 ? (b & 0x0F) : (b & 7);
    bool ok = follow < 4 && i + follow < s.size();
    for (std::size_t k = 1; ok && k <= follow; ++k) {
      const auto c = static_cast<unsigned char>(s[i + k]);
      ok = (c & 0xC0) == 0x80;
      ch = (ch << 6) | (c & 0x3F);
    }
    if (!ok) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    out.push_back(ch);
    i += follow + 1;
  }
  return out;
}

// The nearest code page 437 form of the usual typographic characters.
std::optional<std::string> Typographic(char32_t ch) {
  switch (ch) {
    case 0x2018:
    case 0x2019:
    case 0x201A:
    case 0x201B:
    case 0x2032:
      return "'";
    case 0x201C:
    case 0x201D:
    case 0x201E:
    case 0x201F:
    case 0x2033:
      return "\"";
    case 0x2010:
    case 0x2011:
    case 0x2012:
    case 0x2013:
    case 0x2043:
    case 0x2212:
      return "-";
    case 0x2014:
    case 0x2015:
      return "--";
    case 0x2026:
      return "...";
    case 0x00A0:
    case 0x2002:
    case 0x2003:
    case 0x2004:
    case 0x2005:
    case 0x2006:
    case 0x2007:
    case 0x2008:
    case 0x2009:
    case 0x200A:
    case 0x202F:
    case 0x205F:
    case 0x3000:
      return " ";
    case 0x00AD:
    case 0x200B:
    case 0x200C:
    case 0x200D:
    case 0x2060:
    case 0xFEFF:
      return "";
    case 0x2022:
    case 0x2023:
    case 0x25E6:
    case 0x25AA:
    case 0x25CF:
    case 0x2027:
      return kBullet;
    // Arrows whose code page 437 bytes are control codes.
    case 0x2190:
      return "<-";
    case 0x2192:
      return "->";
    case 0x2194:
      return "<->";
    case 0x21D0:
      return "<=";
    case 0x21D2:
      return "=>";
    case 0x21D4:
      return "<=>";
    case 0x2039:
      return "<";
    case 0x203A:
      return ">";
    case 0x00D7:
      return "x";
    case 0x00A9:
      return "(c)";
    case 0x00AE:
      return "(R)";
    case 0x2122:
      return "(TM)";
    case 0x2713:
    case 0x2714:
      return "\xFB";  // √
    case 0x2717:
    case 0x2718:
      return "x";
    case 0x25CB:
      return "o";
    default:
      return std::nullopt;
  }
}

// For example, 2603h gives "U+2603".
std::string Hex(char32_t ch) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(ch));
  return buf;
}

// "[.." starts a reference in a help source: a blank keeps it plain text.
std::string BreakReferences(std::string text) {
  // "[..x" becomes "[. .x". The next search starts at the same '[', which no longer matches, so
  // "[..." is changed only once.
  for (std::size_t at = text.find("[.."); at != std::string::npos; at = text.find("[..", at)) {
    text.insert(at + 2, 1, ' ');
  }
  return text;
}

// Drops leading blanks and trailing blanks and folds each run into one: "  a  b " gives "a b".
std::string CollapseBlanks(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
    out.push_back(c);
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

void TrimRight(std::string& s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
}

bool EqualsAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto low = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (low(a[i]) != low(b[i])) return false;
  }
  return true;
}

// The anchor a heading gets on the web: letters and digits in lower case, blanks as '-',
// other punctuation dropped; characters beyond ASCII kept.
std::string Anchor(std::string_view utf8) {
  std::string out;
  for (char c : utf8) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x80 || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || c == '-' || c == '_') {
      out.push_back(c);
    } else if (c >= 'A' && c <= 'Z') {
      out.push_back(static_cast<char>(c + 32));
    } else if (c == ' ') {
      out.push_back('-');
    }
  }
  return out;
}

// "a%20b" gives "a b". A '%' not followed by two hex digits stays as it is.
std::string PercentDecode(std::string_view s) {
  auto hex = [](char c) {
    return c >= '0' && c <= '9'   ? c - '0'
           : c >= 'a' && c <= 'f' ? c - 'a' + 10
           : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                  : -1;
  };
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size() && hex(s[i + 1]) >= 0 && hex(s[i + 2]) >= 0) {
      out.push_back(static_cast<char>(hex(s[i + 1]) * 16 + hex(s[i + 2])));
      i += 2;
    } else {
      out.push_back(s[i]);
    }
  }
  return out;
}

// Counts "//host" and any "letters:" prefix such as "mailto:"; "page.md" and "#part" have none.
bool HasScheme(std::string_view url) {
  if (url.rfind("//", 0) == 0) return true;
  std::size_t i = 0;
  while (i < url.size() && (std::isalnum(static_cast<unsigned char>(url[i])) || url[i] == '+' ||
                            url[i] == '-' || url[i] == '.')) {
    ++i;
  }
  return i > 0 && i < url.size() && url[i] == ':' &&
         std::isalpha(static_cast<unsigned char>(url[0]));
}

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return out;
}

// A word of a paragraph: pieces with no place to break inside, and what stood before it.
struct Word {
  Inline frags;
  // -1 for a plain blank. A topic index when a reference too long for a line was broken at this
  // blank, so the blank stays inside the reference.
  int separator = -1;  // target of the blank before it (a reference split over lines)
  // A word with no pieces that stands for a hard line break.
  bool lineBreak = false;
  std::size_t size() const {
    std::size_t n = 0;
    for (const Frag& f : frags) n += f.text.size();
    return n;
  }
};

// A line begins with a plain '<', ';' or '[': the compiler would read a command.
bool ReadAsCommand(const Inline& line) {
  // A line that begins with a reference fragment does not count, even though Emit writes it with a
  // leading '['.
  if (line.empty() || line.front().text.empty() || line.front().target >= 0) return false;
  const char c = line.front().text.front();
  return c == '<' || c == ';' || c == '[';
}

class Converter {
 public:
  // Each file is parsed once here. The trees live in docs_ until the Converter goes away, and the
  // FileState entries point into them.
  Converter(const std::vector<MarkdownFile>& files, int width) : width_(width) {
    cmark_gfm_core_extensions_ensure_registered();
    for (const MarkdownFile& f : files) {
      FileState state;
      std::error_code ec;
      state.absolute = fs::absolute(fs::path(f.path), ec).lexically_normal();
      state.shown = f.path;
      std::unique_ptr<cmark_parser, void (*)(cmark_parser*)> parser(
          cmark_parser_new(CMARK_OPT_VALIDATE_UTF8), cmark_parser_free);
      if (cmark_syntax_extension* table = cmark_find_syntax_extension("table")) {
        cmark_parser_attach_syntax_extension(parser.get(), table);
      }
      cmark_parser_feed(parser.get(), f.bytes.data(), f.bytes.size());
      docs_.emplace_back(cmark_parser_finish(parser.get()));
      state.doc = docs_.back().get();
      files_.push_back(std::move(state));
    }
  }

  Conversion Run() {
    // Every file's topics must exist before any file renders, since Resolve and Emit need the
    // index and name of a heading that may lie in a later file.
    for (std::size_t f = 0; f < files_.size(); ++f) CollectTopics(static_cast<int>(f));
    for (std::size_t f = 0; f < files_.size(); ++f) RenderFile(static_cast<int>(f));
    Conversion out;
    // The stable sort orders notes by file and line and keeps the order in which notes on the same
    // line were made.
    std::stable_sort(notes_.begin(), notes_.end(), [](const Note& a, const Note& b) {
      return std::pair(a.file, a.line) < std::pair(b.file, b.line);
    });
    for (const Note& n : notes_) {
      out.notes.push_back(files_[static_cast<std::size_t>(n.file)].shown + ":" +
                          std::to_string(n.line) + ": " + n.text);
    }
    out.source = Source();
    // One more than the headings' topics, for the Contents topic that Source writes.
    out.topics = static_cast<int>(topics_.size()) + 1;
    return out;
  }

 private:
  struct Note {
    int file;
    int line;
    std::string text;
  };

  // Records a note at the current file_ and line_. The same text twice in a row on one line is
  // kept once, e.g. for a character repeated on one line that has no code page 437 form.
  void Say(std::string text) {
    const Note n{file_, line_, std::move(text)};
    if (!notes_.empty() && notes_.back().file == n.file && notes_.back().line == n.line &&
        notes_.back().text == n.text) {
      return;
    }
    notes_.push_back(n);
  }

  void At(cmark_node* node) {
    // Nodes with no known start line (0) leave the position at the last known one.
    if (const int line = cmark_node_get_start_line(node); line > 0) line_ = line;
  }

  // UTF-8 text in code page 437; a tab stays a tab for the caller to expand.
  std::string Cp437(std::string_view utf8) {
    // Tried in order: tab, control codes, ASCII, the typographic forms, then the compiler's code
    // page 437 table (a positive result is a byte), and last '?' with a note. Example: U+2014
    // becomes "--".
    std::string out;
    for (char32_t ch : Decode(utf8)) {
      if (ch == '\t') {
        out.push_back('\t');
      } else if (ch < 0x20 || ch == 0x7F) {
        Say("control character " + Hex(ch) + " written as '?'");
        out.push_back('?');
      } else if (ch < 0x80) {
        out.push_back(static_cast<char>(ch));
      } else if (std::optional<std::string> near = Typographic(ch)) {
        out += *near;
      } else if (const int b = compiler::SourceCp437(ch); b > 0) {
        out.push_back(static_cast<char>(b));
      } else {
        Say(Hex(ch) + " is not in code page 437: written as '?'");
        out.push_back('?');
      }
    }
    return out;
  }

  // ---- Topics, names and anchors

  // The text of a heading or a link: literal text, code and the alternative text of images.
  static void PlainUtf8(cmark_node* node, std::string& out) {
    // Raw inline HTML is dropped; emphasis, links and other containers are walked for their text.
    for (cmark_node* c = cmark_node_first_child(node); c; c = cmark_node_next(c)) {
      switch (cmark_node_get_type(c)) {
        case CMARK_NODE_TEXT:
        case CMARK_NODE_CODE:
          out += cmark_node_get_literal(c);
          break;
        case CMARK_NODE_SOFTBREAK:
        case CMARK_NODE_LINEBREAK:
          out += ' ';
          break;
        case CMARK_NODE_HTML_INLINE:
          break;
        default:
          PlainUtf8(c, out);
      }
    }
  }

  std::string UniqueName(std::string_view title) {
    // Characters that fold to a–z or 0–9 are kept. A run of ' ', '-', '_', '.' or '/' becomes one
    // '-', and only between kept characters. Any other character is skipped without a dash.
    std::string stem;
    bool dash = false;
    for (const char c : title) {
      const unsigned char f = helpfile::FoldKeyChar(static_cast<unsigned char>(c));
      if ((f >= 'a' && f <= 'z') || (f >= '0' && f <= '9')) {
        if (stem.size() >= kLongestName) break;
        if (dash && !stem.empty()) stem.push_back('-');
        dash = false;
        stem.push_back(static_cast<char>(f));
      } else if (f == ' ' || f == '-' || f == '_' || f == '.' || f == '/') {
        dash = true;
      }
    }
    if (stem.empty()) stem = "topic";
    std::string name = stem;
    // The name gets the first free suffix: "intro", "intro-2", "intro-3". "contents" and "index"
    // are taken from the start, so a stem of "contents" becomes "contents-2".
    for (int n = 2; usedNames_.contains(name); ++n) name = stem + "-" + std::to_string(n);
    usedNames_.insert(name);
    return name;
  }

  void AddTopic(int file, std::string title, int depth) {
    Topic t;
    t.file = file;
    t.depth = depth;
    t.line = line_;
    // The cut to 200 bytes comes before collapsing, so a title may end up shorter.
    title = CollapseBlanks(title.substr(0, kLongestTitle));
    while (!title.empty() && title.front() == ' ') title.erase(0, 1);
    t.name = UniqueName(title);
    // A title with nothing left uses the topic's name, so the title is never empty and front()
    // below is valid.
    if (title.empty()) title = t.name;
    t.key = title;
    for (char& c : t.key) {
      if (c == '[') c = '(';
      if (c == ']') c = ')';
    }
    t.title = BreakReferences(title);
    // The compiler puts the title on a line of its own, blanks at both ends dropped: one
    // beginning with '<' would be read as a topic's header. A no-break space stays.
    if (t.title.front() == '<') t.title.insert(0, "\xFF");
    topics_.push_back(std::move(t));
  }

  // Only headings that are direct children of the document make topics; those inside lists or
  // quotes are laid out as paragraphs.
  void CollectTopics(int file) {
    file_ = file;
    line_ = 1;
    FileState& f = files_[static_cast<std::size_t>(file)];
    std::vector<int> levels;
    std::set<std::string> anchors;
    for (cmark_node* n = cmark_node_first_child(f.doc); n; n = cmark_node_next(n)) {
      if (cmark_node_get_type(n) != CMARK_NODE_HEADING) continue;
      At(n);
      const int level = cmark_node_get_heading_level(n);
      while (!levels.empty() && levels.back() >= level) levels.pop_back();
      std::string utf8;
      PlainUtf8(n, utf8);
      std::string text;
      // Tabs become blanks, since a title is a single line.
      for (char c : Cp437(utf8)) text.push_back(c == '\t' ? ' ' : c);
      AddTopic(file, text, static_cast<int>(levels.size()));
      levels.push_back(level);
      if (f.firstTopic < 0) f.firstTopic = static_cast<int>(topics_.size()) - 1;
      // The same anchor again gets -1, -2, ... as on the web.
      const std::string base = Anchor(utf8);
      std::string anchor = base;
      // A repeated anchor gets suffixes as on the web: "intro", "intro-1", "intro-2".
      for (int k = 1; anchors.contains(anchor); ++k) anchor = base + "-" + std::to_string(k);
      anchors.insert(anchor);
      f.anchors.emplace_back(anchor, static_cast<int>(topics_.size()) - 1);
    }
    if (f.firstTopic < 0) {
      // No heading: the whole file is one topic, titled with its name.
      line_ = 1;
      std::string text;
      for (char c : Cp437(fs::path(f.shown).filename().string())) {
        text.push_back(c == '\t' ? ' ' : c);
      }
      AddTopic(file, text, 0);
      f.firstTopic = static_cast<int>(topics_.size()) - 1;
    }
    CollectHtmlAnchors(f);
  }

  // Anchors that HTML in the document sets (<a id="x">, <a name="x">), each leading to the
  // topic it stands in. Headings keep their own anchors first.
  void CollectHtmlAnchors(FileState& f) {
    // Counts headings the same way RenderFile does, so an anchor lands in the topic whose text
    // holds it; HTML before the first heading goes to the first topic.
    int topic = f.firstTopic;
    bool seenHeading = false;
    for (cmark_node* top = cmark_node_first_child(f.doc); top; top = cmark_node_next(top)) {
      if (cmark_node_get_type(top) == CMARK_NODE_HEADING) {
        if (seenHeading) ++topic;
        seenHeading = true;
      }
      std::unique_ptr<cmark_iter, void (*)(cmark_iter*)> it(cmark_iter_new(top), cmark_iter_free);
      for (cmark_event_type e; (e = cmark_iter_next(it.get())) != CMARK_EVENT_DONE;) {
        cmark_node* n = cmark_iter_get_node(it.get());
        const cmark_node_type type = cmark_node_get_type(n);
        if (e != CMARK_EVENT_ENTER ||
            (type != CMARK_NODE_HTML_INLINE && type != CMARK_NODE_HTML_BLOCK)) {
          continue;
        }
        const std::string_view html = cmark_node_get_literal(n) ? cmark_node_get_literal(n) : "";
        for (std::size_t at = html.find('<'); at != std::string_view::npos;
             at = html.find('<', at + 1)) {
          // When no '>' follows, the tag runs to the end of the text. Any tag with an id or name
          // attribute counts, not only <a>.
          const std::string_view tag = html.substr(at, html.find('>', at) - at);
          for (const char* attribute : {"id", "name"}) {
            if (std::optional<std::string> anchor = Attribute(tag, attribute)) {
              // These come after the heading anchors, and Resolve takes the first match, so a
              // heading keeps a name that HTML repeats.
              f.anchors.emplace_back(*anchor, topic);
            }
          }
        }
      }
    }
  }

  // The topic a link leads to, or -1 when it leads out of the converted files.
  int Resolve(std::string_view url) {
    // Example: in docs/a.md, "b.md#Setup" looks for docs/b.md among the converted files, then for
    // an anchor equal to "Setup" ignoring ASCII case. "#x" alone means the current file; a scheme
    // or a leading '/' means no topic.
    if (HasScheme(url)) return -1;
    std::string_view path = url.substr(0, url.find('#'));
    const std::string_view fragment = url.find('#') == std::string_view::npos
                                          ? std::string_view()
                                          : url.substr(url.find('#') + 1);
    path = path.substr(0, path.find('?'));
    int file = -1;
    if (path.empty()) {
      file = file_;
    } else {
      const std::string decoded = PercentDecode(path);
      if (decoded.empty() || decoded.front() == '/') return -1;
      const FileState& here = files_[static_cast<std::size_t>(file_)];
      const fs::path wanted = (here.absolute.parent_path() / decoded).lexically_normal();
      for (std::size_t f = 0; f < files_.size() && file < 0; ++f) {
        std::error_code ec;
        // equivalent also matches other spellings of the same file; any error from it counts as no
        // match.
        if (files_[f].absolute == wanted || fs::equivalent(files_[f].absolute, wanted, ec)) {
          file = static_cast<int>(f);
        }
      }
      if (file < 0) return -1;
    }
    const FileState& target = files_[static_cast<std::size_t>(file)];
    if (fragment.empty()) return target.firstTopic;
    const std::string anchor = PercentDecode(fragment);
    for (const auto& [name, topic] : target.anchors) {
      if (EqualsAsciiCase(name, anchor)) return topic;
    }
    // The link text still shows, with its address after it (see Link).
    Say("no heading for the link to '" + Cp437(url) + "': shown with its address");
    return -1;
  }

  // ---- Inline content

  void Add(Inline& out, std::string text, int target) {
    // Joins with the last fragment of the same target, so a reference stays one piece; a break
    // marker is never joined to.
    if (text.empty()) return;
    for (char& c : text) {
      if (c == '\t') c = ' ';
    }
    if (!out.empty() && out.back().target == target && out.back().text != kBreak) {
      out.back().text += text;
    } else {
      out.push_back({std::move(text), target});
    }
  }

  void LineBreak(Inline& out) { out.push_back({kBreak, -1}); }

  void Inlines(cmark_node* node, Inline& out, int target) {
    for (cmark_node* c = cmark_node_first_child(node); c; c = cmark_node_next(c)) {
      InlineNode(c, out, target);
    }
  }

  void InlineNode(cmark_node* n, Inline& out, int target) {
    At(n);
    switch (cmark_node_get_type(n)) {
      case CMARK_NODE_TEXT:
      case CMARK_NODE_CODE:
        Add(out, Cp437(cmark_node_get_literal(n)), target);
        break;
      case CMARK_NODE_SOFTBREAK:
        Add(out, " ", target);
        break;
      case CMARK_NODE_LINEBREAK:
        // A break inside a reference becomes a blank, so break fragments are always plain.
        if (target >= 0) {
          Add(out, " ", target);
        } else {
          LineBreak(out);
        }
        break;
      case CMARK_NODE_HTML_INLINE:
        InlineHtml(cmark_node_get_literal(n), out, target);
        break;
      case CMARK_NODE_LINK:
        Link(n, out, target);
        break;
      default:  // emphasis, strong, images (their alternative text), ...
        Inlines(n, out, target);
    }
  }

  void Link(cmark_node* n, Inline& out, int outer) {
    const std::string url = cmark_node_get_url(n) ? cmark_node_get_url(n) : "";
    // A link nested in a reference is not resolved; its text stays part of the outer reference.
    const int target = outer >= 0 ? -1 : Resolve(url);
    if (target >= 0) {
      Inline key;
      Inlines(n, key, target);
      std::string text;
      for (const Frag& f : key) text += f.text == kBreak ? " " : f.text;
      // No bracket stays in the text that Emit writes between "[.." and "]".
      for (char& c : text) {
        if (c == '[') c = '(';
        if (c == ']') c = ')';
      }
      text = CollapseBlanks(text);
      while (!text.empty() && text.front() == ' ') text.erase(0, 1);
      // A link with no text of its own shows the topic's key.
      if (text.empty()) text = topics_[static_cast<std::size_t>(target)].key;
      Add(out, text, target);
      return;
    }
    Inline text;
    Inlines(n, text, outer);
    std::string plain;
    for (const Frag& f : text) plain += f.text;
    const std::string address = Cp437(url);
    out.insert(out.end(), text.begin(), text.end());
    // The address is left out when the text already reads as it, as it or as "mailto:" plus it.
    // For "[docs](x.html)", where x.html is not converted, the text reads "docs (x.html)".
    if (address.empty() || plain == address || "mailto:" + plain == address) return;
    // When the link text is only blanks, the bare address stands in for it.
    Add(out, plain.find_first_not_of(' ') == std::string::npos ? address : " (" + address + ")",
        outer);
  }

  // ---- HTML reduced to its text

  // The value of an attribute in a tag, or nothing.
  static std::optional<std::string> Attribute(std::string_view tag, std::string_view name) {
    // The name is found in a lower-case copy, so "ID=" matches too, but the value comes from the
    // tag as written. A blank must come before the name, so "data-id" does not match "id".
    const std::string lower = Lower(tag);
    for (std::size_t at = lower.find(name); at != std::string::npos;
         at = lower.find(name, at + 1)) {
      if (at == 0 || !std::isspace(static_cast<unsigned char>(lower[at - 1]))) continue;
      std::size_t i = at + name.size();
      while (i < tag.size() && std::isspace(static_cast<unsigned char>(tag[i]))) ++i;
      if (i >= tag.size() || tag[i] != '=') continue;
      ++i;
      while (i < tag.size() && std::isspace(static_cast<unsigned char>(tag[i]))) ++i;
      if (i < tag.size() && (tag[i] == '"' || tag[i] == '\'')) {
        const std::size_t end = tag.find(tag[i], i + 1);
        // An unclosed quote takes the value to the end of the tag text.
        if (end == std::string_view::npos) return std::string(tag.substr(i + 1));
        return std::string(tag.substr(i + 1, end - i - 1));
      }
      std::size_t end = i;
      while (end < tag.size() && !std::isspace(static_cast<unsigned char>(tag[end])) &&
             tag[end] != '>') {
        ++end;
      }
      return std::string(tag.substr(i, end - i));
    }
    return std::nullopt;
  }

  // "</Div class>" gives "div"; the caller tells closing tags by the '/'.
  static std::string TagName(std::string_view tag) {
    std::size_t i = 1;
    if (i < tag.size() && tag[i] == '/') ++i;
    std::string name;
    while (i < tag.size() && std::isalnum(static_cast<unsigned char>(tag[i]))) {
      name.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(tag[i++]))));
    }
    return name;
  }

  // Text with entities decoded, by the Markdown parser itself (every other character
  // escaped so that it stays what it is).
  std::string DecodeEntities(std::string_view text) {
    // Escaping every punctuation mark except '&' and ';' makes the parser keep all text literal
    // and decode only entities: "&lt; *b*" comes back as "< *b*". '#' is escaped only at the
    // start, where it would make a heading, so "&#65;" still decodes.
    if (text.find('&') == std::string_view::npos) return std::string(text);
    auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    // The parser drops blanks at both ends, so these are noted first and put back on the result.
    const bool before = blank(text.front()), after = blank(text.back());
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    std::string escaped;
    for (char c : text) {
      // Line ends become blanks, so the text stays one paragraph. Leading blanks go as well, so
      // indenting cannot make a code block.
      if (c == '\n' || c == '\r') c = ' ';
      if (std::ispunct(static_cast<unsigned char>(c)) && c != '&' && c != ';' &&
          (c != '#' || escaped.empty())) {
        escaped.push_back('\\');
      }
      escaped.push_back(c);
    }
    std::unique_ptr<cmark_node, DocFree> doc(
        cmark_parse_document(escaped.data(), escaped.size(), CMARK_OPT_VALIDATE_UTF8));
    std::string out;
    for (cmark_node* b = cmark_node_first_child(doc.get()); b; b = cmark_node_next(b)) {
      if (!out.empty()) out += ' ';
      PlainUtf8(b, out);
    }
    return (before ? " " : "") + out + (after ? " " : "");
  }

  // Tags and comments dropped, line breaks where the tags make them: '\n' ends a
  // paragraph, '\x01' is a line break inside one. Images give their alternative text.
  static std::string StripTags(std::string_view html) {
    static const std::set<std::string> kBlocks = {
        "p",          "div",     "h1",      "h2",      "h3",      "h4",     "h5",
        "h6",         "li",      "ul",      "ol",      "tr",      "table",  "blockquote",
        "pre",        "section", "details", "summary", "hr",      "center", "dl",
        "dt",         "dd",      "header",  "footer",  "article", "nav",    "figure",
        "figcaption", "main",    "aside",   "thead",   "tbody",   "caption"};
    std::string out;
    std::size_t i = 0;
    while (i < html.size()) {
      // A comment is skipped up to its "-->", or to the end when it is not closed.
      if (html.compare(i, 4, "<!--") == 0) {
        const std::size_t end = html.find("-->", i + 4);
        i = end == std::string_view::npos ? html.size() : end + 3;
        continue;
      }
      // A '<' not followed by a letter, '/', '!' or '?' is kept as text, as in "a < b".
      const bool tag = html[i] == '<' && i + 1 < html.size() &&
                       (std::isalpha(static_cast<unsigned char>(html[i + 1])) ||
                        html[i + 1] == '/' || html[i + 1] == '!' || html[i + 1] == '?');
      if (!tag) {
        out.push_back(html[i++]);
        continue;
      }
      std::size_t end = i + 1;
      char quote = 0;
      // Quotes are followed, so a '>' inside an attribute value does not end the tag.
      while (end < html.size() && (quote || html[end] != '>')) {
        if (quote && html[end] == quote) {
          quote = 0;
        } else if (!quote && (html[end] == '"' || html[end] == '\'')) {
          quote = html[end];
        }
        ++end;
      }
      const std::string_view text = html.substr(i, std::min(end + 1, html.size()) - i);
      i = std::min(end + 1, html.size());
      const std::string name = TagName(text);
      const bool closing = text.size() > 1 && text[1] == '/';
      if (!closing && (name == "script" || name == "style")) {
        // The content of script and style is skipped up to the closing tag, found without regard
        // to case.
        const std::size_t close = Lower(html.substr(i)).find("</" + name);
        i = close == std::string::npos ? html.size() : i + close;
        continue;
      }
      if (name == "br") {
        out.push_back('\x01');
      } else if (name == "img") {
        if (std::optional<std::string> alt = Attribute(text, "alt")) out += " " + *alt + " ";
      } else if (name == "td" || name == "th") {
        out.push_back(' ');
      } else if (kBlocks.contains(name)) {
        // Opening and closing block tags both end a paragraph; the empty pieces this leaves are
        // dropped later.
        out.push_back('\n');
      }
    }
    return out;
  }

  // HTML text into a paragraph: entities decoded; a '\x01' is a line break (a blank in a
  // reference), a '\n' a blank.
  void HtmlText(std::string_view text, Inline& out, int target) {
    std::size_t from = 0;
    // "<=" also runs once for the piece after the last separator, even when it is empty. "a\x01b"
    // gives "a", a line break, then "b".
    while (from <= text.size()) {
      std::size_t end = text.find_first_of("\n\x01", from);
      if (end == std::string_view::npos) end = text.size();
      Add(out, Cp437(DecodeEntities(text.substr(from, end - from))), target);
      if (end < text.size()) {
        if (text[end] == '\x01' && target < 0) {
          LineBreak(out);
        } else {
          Add(out, " ", target);
        }
      }
      from = end + 1;
    }
  }

  void InlineHtml(std::string_view html, Inline& out, int target) {
    HtmlText(StripTags(html), out, target);
  }

  // ---- Laying out paragraphs

  std::vector<Word> Words(const Inline& in, std::size_t room) {
    // Splits the fragments at blanks into Words. The first blank of a run sets separator, and the
    // next word takes it.
    std::vector<Word> words;
    Word cur;
    int separator = kNone;
    auto finish = [&] {
      if (!cur.frags.empty()) words.push_back(std::move(cur));
      cur = Word();
    };
    auto put = [&](char c, int target) {
      if (separator != kNone) {
        finish();
        cur.separator = separator;
        separator = kNone;
      }
      if (cur.frags.empty() || cur.frags.back().target != target) cur.frags.push_back({"", target});
      std::string& text = cur.frags.back().text;
      // "[.." would start a reference: a blank keeps it plain.
      if (c == '.' && target < 0 && text.size() >= 2 &&
          text.compare(text.size() - 2, 2, "[.") == 0) {
        text.push_back(' ');
      }
      text.push_back(c);
    };
    auto blank = [&](int target) {
      if (separator == kNone) separator = target;
    };
    for (std::size_t i = 0; i < in.size(); ++i) {
      const Frag& f = in[i];
      if (f.text == kBreak && f.target < 0) {
        finish();
        separator = kNone;
        Word brk;
        brk.lineBreak = true;
        words.push_back(std::move(brk));
        continue;
      }
      if (f.target < 0) {
        for (char c : f.text) {
          if (c == ' ') {
            blank(-1);
          } else {
            put(c, -1);
          }
        }
        continue;
      }
      std::string key = CollapseBlanks(f.text);
      while (!key.empty() && key.front() == ' ') key.erase(0, 1);
      // Blanks at either end of a reference's text are plain separators, not part of the
      // reference.
      if (f.text.front() == ' ') blank(-1);
      // A reference that fits in room stays one word, its blanks included. A longer one breaks at
      // its blanks, each of which carries the reference's target.
      if (key.size() <= room) {
        for (char c : key) put(c, f.target);  // one piece: its blanks do not break
      } else {
        for (char c : key) {
          if (c == ' ') {
            blank(f.target);
          } else {
            put(c, f.target);
          }
        }
      }
      if (f.text.back() == ' ') blank(-1);
    }
    finish();
    return words;
  }

  // Pieces of a word that is longer than a line: the first count characters and the rest.
  static std::pair<Inline, Inline> Split(const Inline& frags, std::size_t count) {
    // Example: "ab"(-1), "cdef"(3) with count 4 gives head "ab", "cd" and tail "ef", each with the
    // target of the fragment it came from.
    Inline head, tail;
    for (const Frag& f : frags) {
      if (count >= f.text.size()) {
        head.push_back(f);
        count -= f.text.size();
      } else if (count > 0) {
        head.push_back({f.text.substr(0, count), f.target});
        tail.push_back({f.text.substr(count), f.target});
        count = 0;
      } else {
        tail.push_back(f);
      }
    }
    return {head, tail};
  }

  static std::size_t Size(const Inline& frags) {
    std::size_t n = 0;
    for (const Frag& f : frags) n += f.text.size();
    return n;
  }

  // Lines of at most room columns (a line that would begin with a command character
  // counts the blank put before it when startsBare).
  std::vector<Inline> Wrap(const Inline& in, std::size_t room, bool startsBare) {
    // Words join with one blank while they fit. Otherwise a new line starts, and a word longer
    // than room is cut into pieces. Example with room 5 and the words "ab", "cde", "fghijkl": the
    // lines are "ab", "cde", "fghij", "kl".
    room = std::max<std::size_t>(room, 1);
    std::vector<Inline> lines;
    Inline line;
    std::size_t used = 0;
    auto flush = [&] {
      lines.push_back(std::move(line));
      line = Inline();
      used = 0;
    };
    auto startCost = [&](const Inline& frags) {
      // A line that would begin with a command character costs one more column, for the blank that
      // Emit puts in front of it.
      return startsBare && ReadAsCommand(frags) ? std::size_t{1} : std::size_t{0};
    };
    for (Word& w : Words(in, room)) {
      if (w.lineBreak) {
        flush();
        continue;
      }
      const std::size_t size = w.size();
      if (!line.empty() && used + 1 + size <= room) {
        // The joining blank takes the word's separator, so a reference broken at this blank keeps
        // it inside the reference.
        line.push_back({" ", w.separator});
        line.insert(line.end(), w.frags.begin(), w.frags.end());
        used += 1 + size;
        continue;
      }
      if (!line.empty()) flush();
      Inline rest = std::move(w.frags);
      while (Size(rest) + startCost(rest) > room) {
        auto [head, tail] = Split(rest, room - startCost(rest));
        lines.push_back(std::move(head));
        rest = std::move(tail);
      }
      used = Size(rest) + startCost(rest);
      line = std::move(rest);
    }
    if (!line.empty()) flush();
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
  }

  // A laid-out line as help source text.
  std::string Emit(const std::string& prefix, const Inline& line) {
    // Runs of fragments with the same target are joined. A reference comes out as "[..text]<name>"
    // with trailing blanks cut from its text.
    std::string out = prefix;
    for (std::size_t i = 0; i < line.size();) {
      const int target = line[i].target;
      std::string text;
      for (; i < line.size() && line[i].target == target; ++i) text += line[i].text;
      if (target < 0) {
        out += text;
        continue;
      }
      TrimRight(text);
      out += "[.." + text + "]<" + topics_[static_cast<std::size_t>(target)].name + ">";
    }
    TrimRight(out);
    // Only a line with no prefix can begin with a command character, so only such a line gets the
    // leading blank.
    if (prefix.empty() && ReadAsCommand(line)) out.insert(0, " ");
    return out;
  }

  // ---- Blocks

  using Lines = std::vector<std::string>;

  // A prefix that leaves at least kMinRoom columns for the text.
  std::string Fit(const std::string& prefix) const {
    // At width 78 a prefix keeps at most 68 characters, which leaves 10 columns for text.
    const std::size_t most = static_cast<std::size_t>(std::max(0, width_ - kMinRoom));
    return prefix.size() <= most ? prefix : prefix.substr(0, most);
  }

  // Appends a block's lines, after a line of the indent alone when it is not the first.
  void AppendBlock(const Lines& lines, bool separated, const std::string& rest, Lines& out) const {
    if (separated) {
      // The separator line is the indent with its trailing blanks trimmed, so a block quote's "│ "
      // becomes "│" and the quote bar runs on unbroken.
      std::string blank = Fit(rest);
      TrimRight(blank);
      out.push_back(blank);
    }
    out.insert(out.end(), lines.begin(), lines.end());
  }

  std::size_t Room(const std::string& prefix) const {
    // Fit keeps prefixes at most width_ minus kMinRoom long, so this does not underflow for
    // prefixes passed through Fit.
    return static_cast<std::size_t>(width_) - prefix.size();
  }

  void Paragraph(const Inline& in, const std::string& first, const std::string& rest, Lines& out) {
    const std::string f = Fit(first), r = Fit(rest);
    // Wraps to the narrower of the two prefixes, so the first line and the later ones all fit.
    const std::vector<Inline> lines = Wrap(in, std::min(Room(f), Room(r)), r.empty() || f.empty());
    for (std::size_t i = 0; i < lines.size(); ++i) out.push_back(Emit(i == 0 ? f : r, lines[i]));
  }

  void Blocks(cmark_node* first_child, const std::string& first, const std::string& rest,
              bool tight, Lines& out) {
    bool any = false;
    for (cmark_node* n = first_child; n; n = cmark_node_next(n)) {
      Lines lines;
      Block(n, any ? rest : first, rest, lines);
      if (lines.empty()) continue;
      AppendBlock(lines, any && !tight, rest, out);
      any = true;
    }
  }

  void Block(cmark_node* n, const std::string& first, const std::string& rest, Lines& out) {
    At(n);
    const std::string type = cmark_node_get_type_string(n);
    switch (cmark_node_get_type(n)) {
      case CMARK_NODE_PARAGRAPH:
      case CMARK_NODE_HEADING: {
        Inline in;
        Inlines(n, in, -1);
        Paragraph(in, first, rest, out);
        return;
      }
      case CMARK_NODE_BLOCK_QUOTE:
        Blocks(cmark_node_first_child(n), first + kBar, rest + kBar, false, out);
        // A quote with no content still shows one bar.
        if (out.empty()) out.push_back(Fit(first + "\xB3"));
        return;
      case CMARK_NODE_LIST:
        List(n, first, rest, out);
        return;
      case CMARK_NODE_CODE_BLOCK:
        Code(n, first, rest, out);
        return;
      case CMARK_NODE_HTML_BLOCK:
        Html(cmark_node_get_literal(n), first, rest, out);
        return;
      case CMARK_NODE_THEMATIC_BREAK: {
        const std::string f = Fit(first);
        // A rule fills the width left after the prefix.
        out.push_back(f + std::string(Room(f), kRule));
        return;
      }
      default:
        break;
    }
    // The table node comes from the extension and has no core type, so it is recognised by its
    // type name.
    if (type == "table") {
      Table(n, first, rest, out);
    } else if (cmark_node_first_child(n)) {
      Blocks(cmark_node_first_child(n), first, rest, false, out);
    }
  }

  void List(cmark_node* list, const std::string& first, const std::string& rest, Lines& out) {
    const bool ordered = cmark_node_get_list_type(list) == CMARK_ORDERED_LIST;
    const bool tight = cmark_node_get_list_tight(list) != 0;
    const char delimiter = cmark_node_get_list_delim(list) == CMARK_PAREN_DELIM ? ')' : '.';
    long long number = cmark_node_get_list_start(list);
    int items = 0;
    for (cmark_node* i = cmark_node_first_child(list); i; i = cmark_node_next(i)) ++items;
    // Numbers line up: every marker as wide as the widest.
    std::size_t markerWidth = 2;
    // With start 8 and 3 items the widest number is 10, so each marker is 4 wide: "8.  ", "9.  ",
    // "10. ". A bullet marker is 2 wide.
    if (ordered) markerWidth = std::to_string(number + std::max(items - 1, 0)).size() + 2;
    bool any = false;
    for (cmark_node* item = cmark_node_first_child(list); item; item = cmark_node_next(item)) {
      std::string marker = ordered ? std::to_string(number++) + delimiter : BulletFor(rest);
      marker.resize(markerWidth, ' ');
      const std::string& lead = any ? rest : first;
      Lines lines;
      Blocks(cmark_node_first_child(item), lead + marker, rest + std::string(markerWidth, ' '),
             tight, lines);
      if (lines.empty()) {
        // An empty item still shows its marker.
        std::string only = Fit(lead + marker);
        TrimRight(only);
        lines.push_back(only);
      }
      AppendBlock(lines, any && !tight, rest, out);
      any = true;
    }
  }

  // Deeper lists alternate their mark.
  static std::string BulletFor(const std::string& indent) {
    std::size_t marks = 0;
    // Only the blanks of the indent count, not quote bars. Top level (no blanks) gets the bullet,
    // one list deeper (two blanks) gets "-", two deeper gets the bullet again.
    for (char c : indent) marks += c != ' ';
    return (indent.size() - marks) / 2 % 2 == 0 ? kBullet : "-";
  }

  void Code(cmark_node* n, const std::string& first, const std::string& rest, Lines& out) {
    int fence = 0, offset = 0;
    char fenceChar = 0;
    const bool fenced = cmark_node_get_fenced(n, &fence, &offset, &fenceChar) != 0;
    // For a fenced block the code starts one line below the fence, so notes give the line of the
    // code itself.
    const int startLine = cmark_node_get_start_line(n) + (fenced ? 1 : 0);
    std::string_view code = cmark_node_get_literal(n) ? cmark_node_get_literal(n) : "";
    if (!code.empty() && code.back() == '\n') code.remove_suffix(1);
    int number = 0;
    bool any = false;
    while (!code.empty()) {
      const std::size_t end = code.find('\n');
      const std::string_view raw = code.substr(0, end);
      code = end == std::string_view::npos ? std::string_view() : code.substr(end + 1);
      line_ = startLine + number++;
      std::string text;
      for (char c : Cp437(raw)) {
        if (c == '\t') {
          // Tab stops every 8 columns are counted within the code text alone, before the prefix is
          // added.
          text.append(8 - text.size() % 8, ' ');
        } else {
          text.push_back(c);
        }
      }
      TrimRight(text);
      text = BreakReferences(text);
      // Code is indented two blanks past the block's prefix.
      const std::string prefix = Fit((any ? rest : first) + "  ");
      any = true;
      std::string line = prefix + text;
      TrimRight(line);
      if (line.size() > static_cast<std::size_t>(width_)) {
        if (line.size() > kLongestLine) {
          Say("code line of " + std::to_string(line.size()) + " columns cut into pieces of " +
              std::to_string(kLongestLine));
          // Example: a 2400-column line gives a 1000-column piece, then its rest behind the
          // continuation prefix, cut again until it is 1000 columns or less.
          while (line.size() > kLongestLine) {
            out.push_back(line.substr(0, kLongestLine));
            line = Fit(rest + "  ") + line.substr(kLongestLine);
          }
        } else {
          Say("code line of " + std::to_string(line.size()) + " columns is wider than " +
              std::to_string(width_) + ": kept whole");
        }
      }
      out.push_back(line);
    }
  }

  void Html(std::string_view html, const std::string& first, const std::string& rest, Lines& out) {
    // Each '\n' from StripTags begins a new paragraph, and an empty line separates the paragraphs
    // that are not empty.
    const std::string text = StripTags(html);
    bool any = false;
    std::size_t from = 0;
    while (from <= text.size()) {
      std::size_t end = text.find('\n', from);
      if (end == std::string::npos) end = text.size();
      Inline in;
      HtmlText(std::string_view(text).substr(from, end - from), in, -1);
      from = end + 1;
      Lines lines;
      Paragraph(in, any ? rest : first, rest, lines);
      if (lines.empty()) continue;
      AppendBlock(lines, any, rest, out);
      any = true;
    }
  }

  // ---- Tables

  void Table(cmark_node* table, const std::string& first, const std::string& rest, Lines& out) {
    std::vector<std::vector<Inline>> rows;
    std::size_t columns = 0;
    for (cmark_node* row = cmark_node_first_child(table); row; row = cmark_node_next(row)) {
      std::vector<Inline> cells;
      for (cmark_node* cell = cmark_node_first_child(row); cell; cell = cmark_node_next(cell)) {
        At(cell);
        Inline in;
        Inlines(cell, in, -1);
        cells.push_back(std::move(in));
      }
      columns = std::max(columns, cells.size());
      rows.push_back(std::move(cells));
    }
    if (rows.empty() || columns == 0) return;
    // Short rows are padded with empty cells to the widest row.
    for (auto& r : rows) r.resize(columns);
    const uint8_t* align = cmark_gfm_extensions_get_table_alignments(table);
    const std::size_t aligned = cmark_gfm_extensions_get_table_columns(table);
    const std::string f = Fit(first), r = Fit(rest);
    const std::size_t room = std::min(Room(f), Room(r));
    // Natural widths: each cell on one line.
    std::vector<std::size_t> natural(columns, 1);
    for (const auto& row : rows) {
      for (std::size_t c = 0; c < columns; ++c) {
        // A huge room gives each cell's one-line width; a quarter of the maximum keeps "used + 1 +
        // size" in Wrap from overflowing.
        for (const Inline& l : Wrap(row[c], SIZE_MAX / 4, false)) {
          natural[c] = std::max(natural[c], Size(l));
        }
      }
    }
    // A row reads "│ " + each cell + " │ ", and Emit trims the final blank. With widths summing to
    // s over c columns that makes 3c + 1 + s columns, just as wide as the rule lines.
    const std::size_t frame = 3 * columns + 1;
    // When there is not even one column per cell, the table is written as a list.
    if (room < frame + columns) {
      TableAsList(rows, f, r, out);
      return;
    }
    const std::size_t budget = room - frame;
    // The widest columns give way first: every column at most cap wide.
    std::vector<std::size_t> widths = natural;
    std::size_t total = 0;
    for (std::size_t w : widths) total += w;
    if (total > budget) {
      // Searches for the largest cap whose capped widths still fit. For natural widths 30, 10, 5
      // and a budget of 30, cap 15 gives 15 + 10 + 5 = 30, while cap 16 gives 31, so the widths
      // become 15, 10, 5.
      std::size_t low = 1, high = *std::max_element(natural.begin(), natural.end());
      while (low < high) {
        const std::size_t cap = (low + high + 1) / 2;
        std::size_t sum = 0;
        for (std::size_t w : natural) sum += std::min(w, cap);
        if (sum <= budget) {
          low = cap;
        } else {
          high = cap - 1;
        }
      }
      total = 0;
      for (std::size_t c = 0; c < columns; ++c) {
        widths[c] = std::min(natural[c], low);
        total += widths[c];
      }
      // Columns left of room they would use get what remains, at most one column each, from left
      // to right.
      for (std::size_t c = 0; c < columns && total < budget; ++c) {
        if (widths[c] < natural[c]) {
          ++widths[c];
          ++total;
        }
      }
    }
    auto rule = [&](const char* left, const char* middle, const char* right) {
      std::string line = left;
      for (std::size_t c = 0; c < columns; ++c) {
        line += std::string(widths[c] + 2, kRule);
        line += c + 1 < columns ? middle : right;
      }
      return line;
    };
    std::vector<std::vector<std::vector<Inline>>> laid;
    bool wrapped = false;
    for (const auto& row : rows) {
      std::vector<std::vector<Inline>> cells;
      for (std::size_t c = 0; c < columns; ++c) {
        cells.push_back(Wrap(row[c], widths[c], false));
        wrapped = wrapped || cells.back().size() > 1;
      }
      laid.push_back(std::move(cells));
    }
    bool any = false;
    auto lead = [&] {
      const std::string& p = any ? r : f;
      any = true;
      return p;
    };
    out.push_back(lead() + rule("\xDA", "\xC2", "\xBF"));
    for (std::size_t i = 0; i < laid.size(); ++i) {
      // A rule follows the header row. When any cell wraps, a rule also separates every later row.
      if (i == 1 || (i > 1 && wrapped)) out.push_back(lead() + rule("\xC3", "\xC5", "\xB4"));
      std::size_t height = 1;
      for (const auto& cell : laid[i]) height = std::max(height, cell.size());
      for (std::size_t k = 0; k < height; ++k) {
        Inline line{{"\xB3 ", -1}};
        for (std::size_t c = 0; c < columns; ++c) {
          const Inline cell = k < laid[i][c].size() ? laid[i][c][k] : Inline();
          const std::size_t pad = widths[c] - std::min(widths[c], Size(cell));
          const uint8_t a = c < aligned && align ? align[c] : 0;
          // Right alignment puts all padding before the text; centring puts half before, with the
          // odd column after.
          const std::size_t before = a == 'r' ? pad : a == 'c' ? pad / 2 : 0;
          line.push_back({std::string(before, ' '), -1});
          line.insert(line.end(), cell.begin(), cell.end());
          line.push_back({std::string(pad - before, ' ') + " \xB3 ", -1});
        }
        // Rows go through Emit, so references in cells come out in help source form.
        std::string text = Emit(lead(), line);
        out.push_back(text);
      }
    }
    out.push_back(lead() + rule("\xC0", "\xC1", "\xD9"));
  }

  // Too many columns for the width: each row as lines "heading: value".
  void TableAsList(const std::vector<std::vector<Inline>>& rows, const std::string& first,
                   const std::string& rest, Lines& out) {
    bool any = false;
    // Row 0 supplies the headings, so a table with only a header row writes nothing. The separator
    // between rows is the rest prefix with its blanks collapsed.
    for (std::size_t i = 1; i < rows.size(); ++i) {
      if (any) out.push_back(CollapseBlanks(rest));
      for (std::size_t c = 0; c < rows[i].size(); ++c) {
        Inline in = rows[0][c];
        in.push_back({": ", -1});
        in.insert(in.end(), rows[i][c].begin(), rows[i][c].end());
        Paragraph(in, any ? rest : first, rest, out);
        any = true;
      }
    }
  }

  // ---- Files and the source

  void RenderFile(int file) {
    file_ = file;
    line_ = 1;
    const FileState& f = files_[static_cast<std::size_t>(file)];
    // Counts headings as CollectHtmlAnchors does; a heading node gives no lines, since its text is
    // the topic's title.
    int topic = f.firstTopic;
    bool seenHeading = false;
    for (cmark_node* n = cmark_node_first_child(f.doc); n; n = cmark_node_next(n)) {
      if (cmark_node_get_type(n) == CMARK_NODE_HEADING) {
        // The text before the first heading belongs to the first heading's topic.
        if (seenHeading) ++topic;
        seenHeading = true;
        continue;
      }
      Lines lines;
      Block(n, "", "", lines);
      if (lines.empty()) continue;
      std::vector<std::string>& text = topics_[static_cast<std::size_t>(topic)].lines;
      // One empty line separates the blocks of a topic.
      if (!text.empty()) text.emplace_back();
      text.insert(text.end(), lines.begin(), lines.end());
    }
  }

  Lines ContentsLines() {
    Lines out;
    int file = -1;
    for (std::size_t t = 0; t < topics_.size(); ++t) {
      const Topic& topic = topics_[t];
      // Topics from different files are set apart by an empty line.
      if (file >= 0 && topic.file != file) out.emplace_back();
      file = topic.file;
      const std::string indent(2 * static_cast<std::size_t>(topic.depth), ' ');
      // Each topic is one reference to itself, indented two blanks for each level of depth.
      Paragraph({{topic.key, static_cast<int>(t)}}, indent, indent, out);
    }
    return out;
  }

  static void AppendUtf8Line(std::string& out, std::string_view cp437) {
    for (char c : cp437) {
      const auto b = static_cast<unsigned char>(c);
      // Printable ASCII stays as it is; every other byte is written as its code page 437 glyph in
      // UTF-8. Lines end with CR LF.
      if (b >= 0x20 && b < 0x7F) {
        out.push_back(c);
      } else {
        dos::AppendUtf8(out, dos::Cp437Glyph(b));
      }
    }
    out += "\r\n";
  }

  std::string Source() {
    std::string out;
    std::string names;
    for (const FileState& f : files_) names += (names.empty() ? "" : ", ") + f.shown;
    // The file names may hold anything: the comment says only what code page 437 can.
    std::string shown;
    for (char32_t ch : Decode(names)) {
      // A character of a file name with no code page 437 form, or one that is a control code,
      // becomes '?'.
      const int b = ch < 0x80 ? static_cast<int>(ch) : compiler::SourceCp437(ch);
      shown.push_back(ch >= 0x20 && ch != 0x7F && b >= 0x20 ? static_cast<char>(b) : '?');
    }
    // A long list of names is cut to 200 characters and ends in "...".
    if (shown.size() > kLongestTitle) shown = shown.substr(0, kLongestTitle) + "...";
    AppendUtf8Line(out, "; Help source written by orvex-md from " + shown);
    AppendUtf8Line(out, "<Contents>Contents");
    if (!topics_.empty()) AppendUtf8Line(out, "[>>]<>");
    for (const std::string& l : TrimBlankLines(ContentsLines())) AppendUtf8Line(out, l);
    for (std::size_t t = 0; t < topics_.size(); ++t) {
      const Topic& topic = topics_[t];
      // Each topic writes "<name>title" and a [kw] line with its key cut to width_. It then writes
      // "[<<]<>", and "[>>]<>" unless it is the last topic.
      AppendUtf8Line(out, "<" + topic.name + ">" + topic.title);
      std::string keyword = topic.key.substr(0, static_cast<std::size_t>(width_));
      TrimRight(keyword);
      AppendUtf8Line(out, "[kw]" + keyword);
      AppendUtf8Line(out, "[<<]<>");
      if (t + 1 < topics_.size()) AppendUtf8Line(out, "[>>]<>");
      for (const std::string& l : TrimBlankLines(topic.lines)) AppendUtf8Line(out, l);
    }
    return out;
  }

  // Runs of empty lines become one, and empty lines at either end are dropped.
  static Lines TrimBlankLines(const Lines& lines) {
    Lines out;
    for (const std::string& l : lines) {
      if (l.empty() && (out.empty() || out.back().empty())) continue;
      out.push_back(l);
    }
    while (!out.empty() && out.back().empty()) out.pop_back();
    return out;
  }

  int width_;
  std::vector<std::unique_ptr<cmark_node, DocFree>> docs_;
  std::vector<FileState> files_;
  std::vector<Topic> topics_;
  // Reserved from the start, so no heading's topic takes these names.
  std::set<std::string> usedNames_ = {"contents", "index"};
  std::vector<Note> notes_;
  // The position Say gives to its notes; At, CollectTopics, RenderFile and Code move it.
  int file_ = 0;
  int line_ = 1;
};

}  // namespace

Conversion ConvertMarkdown(const std::vector<MarkdownFile>& files, int width) {
  // A width out of range is clamped to [kMinWidth, kMaxWidth] before anything is laid out.
  width = std::clamp(width, kMinWidth, kMaxWidth);
  Converter converter(files, width);
  return converter.Run();
}

}  // namespace orvex::md
