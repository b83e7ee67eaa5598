/*
 * Builds benchmark help sources that are the same for the same shape. ShapeByName turns a size
 * word or byte count into a SourceShape. Generate draws every topic's name and title first, then
 * writes a Contents topic into the main file and the other topics, in order, into numbered part
 * files that the main file includes. A single Rng seeded from the shape drives every draw, so
 * adding, removing or reordering any draw changes all bytes after it. WriteSource then stores each
 * file's bytes unchanged.
 */
#include "bench/gensrc.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <stdexcept>

namespace orvex::bench {
namespace {

// The format numbers topics with 16-bit signed values and the compiler adds Index.
constexpr int kMaxAuthorTopics = 32766;
// Lines stay within the default help window width of 72 visible characters.
constexpr int kMaxVisible = 72;

// splitmix64: tiny, fast and the same on every platform (the standard distributions are not).
class Rng {
 public:
  // Each seed gives its own fixed sequence; Generate makes one generator per call, so calls do not
  // affect each other.
  explicit Rng(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next() {
    // The state moves by a fixed step on every call, and the rest only mixes that value, so the
    // sequence depends only on the seed and the number of calls so far.
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Uniform in [0, n); n > 0.
  int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint64_t>(n)); }
  // Both ends are included: Between(3, 9) draws Below(7) and gives 3 to 9. It needs hi >= lo.
  int Between(int lo, int hi) { return lo + Below(hi - lo + 1); }
  // True with chance 1/n, so OneIn(6) is true about one time in six.
  bool OneIn(int n) { return Below(n) == 0; }

 private:
  std::uint64_t state_;
};

// Words of an imaginary product's manual. A few carry code page 437 accents (written as
// escapes) so that the key word order has to fold them.
constexpr std::array kWords = {"printer",
                               "printing",
                               "page",
                               "margin",
                               "header",
                               "footer",
                               "font",
                               "window",
                               "screen",
                               "mouse",
                               "keyboard",
                               "key",
                               "button",
                               "menu",
                               "file",
                               "folder",
                               "drive",
                               "disk",
                               "backup",
                               "restore",
                               "copy",
                               "paste",
                               "cut",
                               "delete",
                               "insert",
                               "search",
                               "replace",
                               "find",
                               "index",
                               "topic",
                               "link",
                               "chapter",
                               "section",
                               "table",
                               "column",
                               "row",
                               "cell",
                               "record",
                               "field",
                               "report",
                               "query",
                               "filter",
                               "sort",
                               "order",
                               "account",
                               "ledger",
                               "invoice",
                               "payment",
                               "customer",
                               "supplier",
                               "product",
                               "price",
                               "tax",
                               "discount",
                               "stock",
                               "warehouse",
                               "shipping",
                               "delivery",
                               "contract",
                               "project",
                               "task",
                               "schedule",
                               "calendar",
                               "meeting",
                               "note",
                               "message",
                               "mail",
                               "network",
                               "server",
                               "client",
                               "user",
                               "password",
                               "security",
                               "access",
                               "permission",
                               "setting",
                               "option",
                               "preference",
                               "colour",
                               "palette",
                               "style",
                               "template",
                               "macro",
                               "script",
                               "command",
                               "error",
                               "warning",
                               "status",
                               "progress",
                               "log",
                               "history",
                               "journal",
                               "archive",
                               "import",
                               "export",
                               "format",
                               "convert",
                               "compress",
                               "expand",
                               "merge",
                               "split",
                               "join",
                               "link",
                               "update",
                               "upgrade",
                               "install",
                               "remove",
                               "start",
                               "stop",
                               "pause",
                               "resume",
                               "quick",
                               "advanced",
                               "basic",
                               "daily",
                               "monthly",
                               "yearly",
                               "total",
                               "summary",
                               "detail",
                               "view",
                               "zoom",
                               "scroll",
                               "select",
                               "mark",
                               "label",
                               "\x82"
                               "cole",
                               "caf\x82",
                               "na\x8Bve",
                               "r\x82sum\x82",
                               "se\xA4or",
                               "fa\x87"
                               "ade",
                               "\x8F"
                               "ngstr\x94m",
                               "m\x81ller",
                               "\x90t\x82",
                               "cr\x88me"};

// Short joining words. In TextLine, rolls 1 to 5 of 12 pick from here and rolls 6 to 11 pick from
// kWords, so about 5 in 12 plain words are fillers.
constexpr std::array kFillers = {"the",   "a",  "of",   "to",   "and",  "in",     "for",  "with",
                                 "on",    "by", "from", "your", "each", "this",   "when", "before",
                                 "after", "is", "are",  "can",  "may",  "should", "will"};

// Picks one entry of kWords with equal chance, so a word listed twice comes up twice as often.
std::string Word(Rng& rng) {
  return kWords[static_cast<std::size_t>(rng.Below(kWords.size()))];
}

// Only an ASCII lowercase first byte is raised; a first byte that is an accent escape is left as
// it is.
std::string Capitalised(std::string w) {
  if (!w.empty() && w[0] >= 'a' && w[0] <= 'z') w[0] = static_cast<char>(w[0] - 'a' + 'A');
  return w;
}

// Words are joined by single blanks, with none at either end: Phrase(rng, 2, 5) gives two to five
// words.
std::string Phrase(Rng& rng, int minWords, int maxWords) {
  std::string p;
  int n = rng.Between(minWords, maxWords);
  for (int i = 0; i < n; ++i) {
    if (i) p += ' ';
    p += Word(rng);
  }
  return p;
}

// Letter case of a name as a reference or chain may write it: lookups ignore case.
std::string VaryCase(const std::string& name, Rng& rng) {
  // Five names in six pass unchanged; the rest become all upper or all lower case. Digits and
  // accent bytes are never touched.
  if (!rng.OneIn(6)) return name;
  std::string out = name;
  bool upper = rng.OneIn(2);
  for (char& c : out) {
    if (upper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (!upper && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

struct Topic {
  std::string name;
  std::string title;
};

// Adds CR LF after each line straight into a string owned by the caller, which must outlive the
// Writer.
class Writer {
 public:
  explicit Writer(std::string& out) : out_(out) {}
  void Line(std::string_view text) {
    out_ += text;
    out_ += "\r\n";
  }

 private:
  std::string& out_;
};

// One text line of about 40 to 72 visible characters; references count by what the viewer
// shows (their key word, or the target's title when the key word is left empty).
void TextLine(Writer& w, Rng& rng, const std::vector<Topic>& topics, int self) {
  // Each line draws its own stopping width from 40 to 72, so line lengths vary.
  const int target = rng.Between(40, kMaxVisible);
  std::string line;
  int visible = 0;
  // The blank between items counts as one visible character.
  auto add = [&](const std::string& bytes, int shown) {
    if (visible) {
      line += ' ';
      ++visible;
    }
    line += bytes;
    visible += shown;
  };
  // The line always starts with one capitalised word. The word is at most 11 bytes, so the 72
  // limit cannot be broken here.
  line = Capitalised(Word(rng));
  visible = static_cast<int>(line.size());
  const int count = static_cast<int>(topics.size());
  while (true) {
    std::string bytes;
    int shown = 0;
    // Roll 0 makes a reference, but only when there is another topic to point at; with one topic,
    // roll 0 gives a filler word.
    int roll = rng.Below(12);
    if (roll == 0 && count > 1) {
      // Mostly nearby topics, sometimes anywhere in the help.
      int to =
          rng.OneIn(3) ? rng.Below(count) : std::clamp(self + rng.Between(-40, 40), 0, count - 1);
      // Self 10 of 1000 topics draws from -30 to 50, clamped to 0 to 50, so the Contents topic can
      // also be a target.
      if (rng.OneIn(8)) {
        bytes = "[..]<" + VaryCase(topics[to].name, rng) + ">";
        // With an empty key word the viewer shows the target's title, so its length is counted,
        // including the leading blanks of the Contents title.
        shown = static_cast<int>(topics[to].title.size());
      } else {
        std::string kw = Phrase(rng, 1, 2);
        bytes = "[.." + kw + "]<" + VaryCase(topics[to].name, rng) + ">";
        shown = static_cast<int>(kw.size());
      }
    } else {
      bytes = roll < 6 ? kFillers[static_cast<std::size_t>(rng.Below(kFillers.size()))] : Word(rng);
      shown = static_cast<int>(bytes.size());
    }
    // An item that would not fit ends the line. The other items are not tried, so the line can
    // stop before it reaches target.
    if (visible + 1 + shown > kMaxVisible) break;
    add(bytes, shown);
    // The line stops once it reaches its drawn width, even when more words would fit.
    if (visible >= target) break;
  }
  line += '.';
  // The period is dropped only when the line is full: at 72 visible characters, adding it would
  // make 73.
  if (visible + 1 > kMaxVisible) line.pop_back();
  w.Line(line);
}

// Adds to keywords the number of key word lines it writes, which the caller reports as the total.
void WriteTopic(Writer& w, Rng& rng, const SourceShape& shape, const std::vector<Topic>& topics,
                int i, bool anyKeywords, std::size_t& keywords) {
  const int count = static_cast<int>(topics.size());
  const Topic& t = topics[static_cast<std::size_t>(i)];
  w.Line("<" + t.name + ">" + t.title);
  if (i > 0) {
    // One chain in eight names the previous topic in varied case; the rest leave the target empty.
    w.Line(rng.OneIn(8)
               ? "[<<]<" + VaryCase(topics[static_cast<std::size_t>(i - 1)].name, rng) + ">"
               : std::string("[<<]<>"));
  }
  // The last topic's [>>]<> leads to the generated Index, which exists only with key words.
  if (i + 1 < count || anyKeywords) w.Line("[>>]<>");
  int k = shape.keywordsPerTopic;
  // For k = 6 this gives 3 to 9 key words. For k = 1, k / 2 is 0, so every topic gets exactly one.
  int kwCount = k > 0 ? rng.Between(k - k / 2, k + k / 2) : 0;
  for (int j = 0; j < kwCount; ++j) {
    std::string kw = Phrase(rng, 1, 3);
    if (rng.OneIn(5)) kw = Capitalised(kw);
    // One key word line in ten uses the upper-case tag followed by two blanks.
    w.Line(std::string(rng.OneIn(10) ? "[KW]  " : "[kw]").append(kw));
    ++keywords;
  }
  // For 12 lines per topic this draws 6 to 18. The max keeps at least one line when the average is
  // 0 or 1, where the draw can give 0.
  int lines = std::max(1, rng.Between(shape.linesPerTopic / 2, shape.linesPerTopic * 3 / 2));
  for (int j = 0; j < lines; ++j) {
    // Of 16 rolls, one each gives an empty line, a comment line or a tab-indented line; the other
    // 13 give text lines.
    int roll = rng.Below(16);
    if (roll == 0) {
      w.Line("");
    } else if (roll == 1) {
      w.Line(std::string("; ").append(Phrase(rng, 2, 6)));
    } else if (roll == 2) {
      // A tab at column 0 expands to eight blanks.
      w.Line(std::string("\t").append(Phrase(rng, 2, 4)));
    } else {
      TextLine(w, rng, topics, i);
    }
  }
  // The blank line closes the topic before the next header.
  w.Line("");
}

}  // namespace

// Fields in order: topics, key words per topic, lines per topic, include files, seed.
SourceShape SmallShape() {
  return SourceShape{1000, 6, 12, 4, 1};
}
SourceShape MediumShape() {
  return SourceShape{10000, 6, 12, 8, 2};
}
SourceShape LimitShape() {
  return SourceShape{kMaxAuthorTopics, 12, 12, 16, 3};
}

// Size words are matched exactly; anything else must be a positive decimal count, with no suffix
// or one of K, k, M or m.
std::optional<SourceShape> ShapeByName(std::string_view size) {
  if (size == "small") return SmallShape();
  if (size == "medium") return MediumShape();
  if (size == "limit") return LimitShape();
  std::uint64_t bytes = 0;
  auto [end, ec] = std::from_chars(size.data(), size.data() + size.size(), bytes);
  if (ec != std::errc() || bytes == 0) return std::nullopt;
  // The suffix is whatever follows the digits, so "20M" gives 20 with suffix "M", and "20MB" is
  // refused.
  std::string_view suffix(end, static_cast<std::size_t>(size.data() + size.size() - end));
  if (suffix == "K" || suffix == "k") {
    bytes *= 1024;
  } else if (suffix == "M" || suffix == "m") {
    bytes *= 1024 * 1024;
  } else if (!suffix.empty()) {
    return std::nullopt;
  }
  // About 1 KB per topic; beyond the topic limit the topics grow longer instead.
  SourceShape shape = SmallShape();
  // "500K" is 512000 bytes, giving 512 topics; any count under 2000 bytes gives one topic.
  std::uint64_t topics = std::max<std::uint64_t>(1, bytes / 1000);
  if (topics > kMaxAuthorTopics) {
    // 64M is 67108864 bytes, so 67108 topics are wanted: lines per topic become 12 * 67108 / 32766
    // = 24, and topics are capped at 32766.
    shape.linesPerTopic = static_cast<int>(
        std::min<std::uint64_t>(1000, shape.linesPerTopic * topics / kMaxAuthorTopics));
    topics = kMaxAuthorTopics;
  }
  shape.topics = static_cast<int>(topics);
  // One include file per 100 topics, at most eight: 512 topics give 5, and one topic gives none.
  shape.includeFiles = std::min<int>(shape.topics / 100, 8);
  return shape;
}

GeneratedSource Generate(const SourceShape& shape, std::string_view mainName) {
  // The bound matches the topic numbering limit and keeps topics[0] valid below.
  if (shape.topics < 1 || shape.topics > kMaxAuthorTopics) {
    throw std::invalid_argument("topic count out of range");
  }
  Rng rng(shape.seed);
  // All names and titles are drawn before any body, so references can point forward to topics not
  // yet written.
  std::vector<Topic> topics(static_cast<std::size_t>(shape.topics));
  // Blanks before a title stay in front of it where a reference without key word shows it.
  topics[0] = {"Contents", "   Contents of the generated help"};
  for (int i = 1; i < shape.topics; ++i) {
    // The number keeps names unique; the words make the name order differ from the source
    // order, as in a real help.
    // Two statements: the order of the two draws must not be left to the compiler.
    std::string name = Capitalised(Word(rng));
    // Each word is drawn in its own statement, so the order of the draws is fixed.
    name += Capitalised(Word(rng));
    // Accent bytes are removed from names, so a name holds only ASCII letters and its number.
    name.erase(std::remove_if(name.begin(), name.end(),
                              [](char c) { return static_cast<unsigned char>(c) >= 0x80; }),
               name.end());
    name += std::to_string(i);
    std::string title = Capitalised(Phrase(rng, 2, 5));
    // A cut at 50 bytes can end in a blank, so trailing blanks are trimmed after it.
    if (title.size() > 50) title.resize(50);
    while (!title.empty() && title.back() == ' ') title.pop_back();
    topics[static_cast<std::size_t>(i)] = {std::move(name), std::move(title)};
  }
  const bool anyKeywords = shape.keywordsPerTopic > 0;

  GeneratedSource out;
  out.topics = shape.topics;
  // Without this clamp there could be more parts than topics outside Contents, leaving empty
  // parts.
  const int parts = std::clamp(shape.includeFiles, 0, shape.topics - 1);
  out.files.push_back({std::string(mainName), {}});
  // Room for the main file and every part.
  out.files.reserve(static_cast<std::size_t>(parts) + 1);

  {
    Writer w(out.files[0].bytes);
    w.Line("; Generated help source for measuring the compiler.");
    w.Line("; Seed " + std::to_string(shape.seed) + ", " + std::to_string(shape.topics) +
           " topics.");
    const Topic& c = topics[0];
    w.Line("<" + c.name + ">" + c.title + "  ");
    // A single topic still gets a next link when key words exist, because the generated Index
    // follows it.
    if (shape.topics > 1 || anyKeywords) w.Line("[>>]<>");
    if (anyKeywords) {
      w.Line("[kw]contents");
      ++out.keywords;
    }
    w.Line("The chapters of this help:");
    w.Line("");
    // The contents list links every fortieth topic: 1, 41, 81 and so on, which gives 25 entries
    // for 1000 topics.
    for (int i = 1; i < shape.topics; i += 40) w.Line("  [..]<" + topics[i].name + ">");
    w.Line("");
  }

  // Rounds up: 999 topics over 4 parts give 250 per part, so part004 holds 249.
  int perPart = parts > 0 ? (shape.topics - 1 + parts - 1) / parts : 0;
  for (int i = 1; i < shape.topics; ++i) {
    // A new part starts at topics 1, 251, 501 and so on; its include line goes at the end of the
    // main file, after Contents.
    if (parts > 0 && (i - 1) % perPart == 0) {
      char name[32];
      std::snprintf(name, sizeof name, "part%03d.txt", (i - 1) / perPart + 1);
      // A short-lived Writer adds the include line to the main file, while the topics below go to
      // the newest part.
      Writer(out.files[0].bytes).Line(std::string("[@include(") + name + ")]");
      out.files.push_back({name, {}});
    }
    // Made for each topic after any push_back, so it always writes to the current last file; with
    // no parts that is the main file.
    Writer w(out.files.back().bytes);
    WriteTopic(w, rng, shape, topics, i, anyKeywords, out.keywords);
  }
  // The total is summed from the finished strings, so it counts every file, including the include
  // lines.
  for (const SourceFile& f : out.files) out.totalBytes += f.bytes.size();
  return out;
}

// Creates dir if needed and replaces any file of the same name.
void WriteSource(const GeneratedSource& source, const std::filesystem::path& dir) {
  std::filesystem::create_directories(dir);
  for (const SourceFile& f : source.files) {
    // Binary mode writes the CR LF line ends exactly as generated.
    std::ofstream file(dir / f.name, std::ios::binary | std::ios::trunc);
    file.write(f.bytes.data(), static_cast<std::streamsize>(f.bytes.size()));
    // A failed open or write leaves the stream failed, so either one throws with the file's path.
    if (!file) throw std::runtime_error("cannot write " + (dir / f.name).string());
  }
}

}  // namespace orvex::bench
