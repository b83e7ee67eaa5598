// orvex-html: page names, the site of a help file compiled in the test, failures, and the
// pages as headless Chromium sees them.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <regex>
#include <sstream>
#include <thread>

#include "helpfile/topic_search.h"
#include "host/dos/codepage.h"
#include "host/dos/program_options.h"
#include "tests/compiler/fixture.h"
#include "tools/orvex-html/site.h"

extern char** environ;

namespace orvex::html {
namespace {

namespace fs = std::filesystem;
using helpfile::TopicEntry;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Bytes below 20h other than the line feed.
bool HasControlBytes(std::string_view text) {
  return std::any_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x20 && c != '\n'; });
}

// Topic numbers: ../up 0, Bare 1, Contents 2, Foo 3, foo 4, Index 5, Printing 6, style 7.
const std::string kSource =
    "<Contents>Welcome & <friends>\n"
    "[>>]<Printing>\n"
    "See [..Printing]<Printing>, caf\x82 \xC4\xC4 \x01 \"quoted\" <tag> & more.\n"
    "Missing: [..nowhere]<Nowhere>.\n" +
    std::string(133, ' ') +
    "[..far]<Printing>\n"
    "Odd names: [..a]<../up> [..b]<Foo> [..c]<style>\n"
    "<Printing>Printing\n"
    "[<<]<>\n"
    "[kw]print\n"
    "Text.\n"
    "<../up>Up\n"
    "<Foo>Foo one\n"
    "<foo>Foo two\n"
    "<style>Style\n"
    "<Bare>\n";

class HtmlTest : public compiler::CompilerTest {
 protected:
  std::string CompileTestFile() {
    Write("src.txt", compiler::Dos(kSource));
    const Result r = Run({"src.txt", "src.hlp"});
    EXPECT_EQ(r.code, 0) << r.out;
    return dir_ + "/src.hlp";
  }
  int Html(const std::vector<std::string>& args) {
    out_.str("");
    err_.str("");
    return RunOrvexHtml(args, SiteTexts(), out_, err_);
  }
  std::ostringstream out_;
  std::ostringstream err_;
};

TEST(PageNamesTest, EveryNameGivesItsOwnFile) {
  std::vector<TopicEntry> topics;
  for (const char* name :
       {"Contents", "Index", "Foo", "FOO", "foo-2", "a b/c..d", "", "style", "\x82t\xE9", "-"}) {
    topics.push_back({name, 0, 8, -1, -1});
  }
  topics.push_back({std::string(300, 'L'), 0, 8, -1, -1});
  topics.push_back({std::string(300, 'l'), 0, 8, -1, -1});
  const std::vector<std::string> expected = {"contents.html",
                                             "index-2.html",
                                             "foo.html",
                                             "foo-2.html",
                                             "foo-2-2.html",
                                             "a_20b_2fc_2e_2ed.html",
                                             "_.html",
                                             "style-2.html",
                                             "_82t_e9.html",
                                             "-.html",
                                             std::string(96, 'l') + ".html",
                                             std::string(96, 'l') + "-2.html"};
  EXPECT_EQ(PageNames(topics), expected);
}

TEST(PageNamesTest, TextShowsCodePage437AsUnicode) {
  EXPECT_EQ(HtmlText("caf\x82 <a & \"b\">"), "café &lt;a &amp; &quot;b&quot;&gt;");
  EXPECT_EQ(HtmlText(std::string("\x01\x09\x7F\xC4\x00", 5)), "☺○⌂─ ");
}

TEST_F(HtmlTest, SiteOfACompiledHelpFile) {
  const std::string hlp = CompileTestFile();
  ASSERT_EQ(Html({hlp, "site"}), 0) << err_.str();
  EXPECT_EQ(err_.str(), "");
  std::vector<std::string> files;
  for (const auto& e : fs::directory_iterator("site")) files.push_back(e.path().filename());
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"_2e_2e_2fup.html", "bare.html", "contents.html",
                                             "foo-2.html", "foo.html", "index-2.html", "index.html",
                                             "printing.html", "search-index.js", "search.js",
                                             "style-2.html", "style.css"}));
  for (const std::string& f : files) {
    EXPECT_FALSE(HasControlBytes(ReadFile("site/" + f))) << f;
  }
  const std::string contents = ReadFile("site/contents.html");
  EXPECT_EQ(ReadFile("site/index.html"), contents);
  for (const char* part : {
           "<title>Welcome &amp; &lt;friends&gt;</title>",
           "<h1>Welcome &amp; &lt;friends&gt;</h1>",
           "<nav>\n<a href=\"contents.html\" accesskey=\"c\">Contents</a>\n"
           "<a href=\"index-2.html\" accesskey=\"i\">Index</a>\n"
           "<span aria-disabled=\"true\">Previous</span>\n"
           "<a href=\"printing.html\" rel=\"next\" accesskey=\"n\">Next</a>\n"
           "<form role=\"search\"><input type=\"search\" name=\"q\" maxlength=\"80\" "
           "placeholder=\"Search\" aria-label=\"Search\"></form>\n</nav>",
           "<pre>\nSee <a href=\"printing.html\">Printing</a>, café ── ☺ &quot;quoted&quot; "
           "&lt;tag&gt; &amp; more.\nMissing: nowhere.\n",
           // The viewer shows 132 columns: a link beyond them is dropped.
           "\nOdd names: <a href=\"_2e_2e_2fup.html\">a</a> <a href=\"foo.html\">b</a> "
           "<a href=\"style-2.html\">c</a>\n",
       }) {
    EXPECT_NE(contents.find(part), std::string::npos) << part;
  }
  EXPECT_EQ(contents.find(">far<"), std::string::npos);
  const std::string printing = ReadFile("site/printing.html");
  EXPECT_NE(printing.find("<a href=\"contents.html\" rel=\"prev\" accesskey=\"p\">Previous</a>\n"
                          "<span aria-disabled=\"true\">Next</span>"),
            std::string::npos);
  EXPECT_NE(ReadFile("site/index-2.html").find("<title>Index</title>"), std::string::npos);
  // Without a title a page is headed by the topic's name.
  EXPECT_NE(ReadFile("site/bare.html").find("<title>Bare</title>"), std::string::npos);
  EXPECT_NE(ReadFile("site/index-2.html").find("<a href=\"printing.html\">print</a>"),
            std::string::npos);
}

TEST_F(HtmlTest, FailuresGiveTheViewersMessages) {
  Write("short.hlp", "QXH");
  Write("afile", "x");
  const std::string hlp = CompileTestFile();
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string err;
  };
  const std::string usage = "Usage: orvex-html HELPFILE OUTDIR\n";
  const std::vector<Case> cases = {
      {{"missing.hlp", "out"}, 1, "orvex-html: missing.hlp: Help file not found.\n"},
      {{"short.hlp", "out"}, 1, "orvex-html: short.hlp: Invalid help file.\n"},
      {{".", "out"}, 1, "orvex-html: .: Help file not found.\n"},
      {{hlp, "afile"}, 1, "orvex-html: cannot make the folder afile\n"},
      {{hlp}, 1, usage},
      {{hlp, "out", "more"}, 1, usage},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Html(c.args), c.code) << c.args[0];
    EXPECT_EQ(err_.str().substr(0, c.err.size()), c.err) << c.args[0];
  }
  EXPECT_FALSE(fs::exists("out"));
  // Asked for, the usage page and the version are a success, on the standard output.
  const struct {
    std::vector<std::string> args;
    std::string out;
  } asked[] = {
      {{}, usage},
      {{"--help"}, usage},
      {{"-h"}, usage},
      {{hlp, "out", "--help"}, usage},
      {{"--version", "--help"}, dos::VersionText("orvex-html")},
  };
  for (const auto& c : asked) {
    EXPECT_EQ(Html(c.args), 0);
    EXPECT_EQ(out_.str().substr(0, c.out.size()), c.out);
    EXPECT_EQ(err_.str(), "");
  }
  EXPECT_FALSE(fs::exists("out"));
}

// The program of that name on the PATH, or "".
std::string FindProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    if (!dir.empty() && ::access((dir + "/" + name).c_str(), X_OK) == 0) return dir + "/" + name;
  }
  return "";
}

// Runs a program as a child in a process group of its own, standard output into a file,
// standard error discarded; the group is killed when it is done or after 90 seconds.
// The exit code, or -1.
int RunProgram(std::vector<std::string> args, const std::string& out) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attr, 0);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (spawned != 0) return -1;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
  int status = 0;
  bool late = false;
  while (::waitpid(pid, &status, WNOHANG) != pid) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(-pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      late = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // Helpers the program left in its group go with it.
  ::kill(-pid, SIGKILL);
  return !late && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Headless Chromium with a fresh profile for every run.
class Browser {
 public:
  Browser() : program_(FindProgram("chromium")) {
    char templ[] = "/tmp/orvex-chromium-XXXXXX";
    if (!program_.empty() && ::mkdtemp(templ)) folder_ = templ;
  }
  ~Browser() {
    if (!folder_.empty()) {
      std::error_code ignored;
      fs::remove_all(folder_, ignored);
    }
  }
  bool available() const { return !program_.empty() && !folder_.empty(); }

  // The DOM of a page after loading (query: what follows the page's address), or "" when
  // Chromium failed.
  std::string DumpDom(const fs::path& page, const std::string& query = "",
                      std::vector<std::string> flags = {}) {
    const std::string out = folder_ + "/dom.html";
    flags.push_back("--dump-dom");
    flags.push_back("file://" + fs::absolute(page).string() + query);
    if (Run(flags, out) != 0) return "";
    return ReadFile(out);
  }
  // A screenshot of a page, as PNG bytes, or "".
  std::string Screenshot(const fs::path& page) {
    const std::string shot = folder_ + "/shot.png";
    fs::remove(shot);
    if (Run({"--window-size=800,600", "--hide-scrollbars", "--screenshot=" + shot,
             "file://" + fs::absolute(page).string()},
            folder_ + "/screenshot.log") != 0) {
      return "";
    }
    return ReadFile(shot);
  }

 private:
  int Run(const std::vector<std::string>& extra, const std::string& out) {
    std::vector<std::string> args = {
        program_,
        "--headless",
        "--no-sandbox",
        "--disable-gpu",
        "--disable-quic",
        "--no-first-run",
        "--disable-background-networking",
        "--disable-component-update",
        "--disable-sync",
        "--user-data-dir=" + folder_ + "/profile" + std::to_string(++runs_)};
    args.insert(args.end(), extra.begin(), extra.end());
    return RunProgram(std::move(args), out);
  }

  std::string program_;
  std::string folder_;
  int runs_ = 0;
};

// The href of every link in a part of the DOM, in order.
std::vector<std::string> Links(const std::string& dom, const std::string& open,
                               const std::string& close) {
  const std::size_t from = dom.find(open);
  const std::size_t to = dom.find(close, from == std::string::npos ? 0 : from);
  if (from == std::string::npos || to == std::string::npos) return {"<" + open + " missing>"};
  const std::string part = dom.substr(from, to - from);
  static const std::regex kHref("<a [^>]*href=\"([^\"]*)\"");
  std::vector<std::string> out;
  for (auto it = std::sregex_iterator(part.begin(), part.end(), kHref);
       it != std::sregex_iterator(); ++it) {
    out.push_back((*it)[1]);
  }
  return out;
}

// Checks the DOM of the page of a topic against the help file: the bar's links, and one
// link per reference to an existing topic, to that topic's page.
void CheckPage(Browser& browser, helpfile::HelpAccess& help, const fs::path& site, int topic) {
  const std::vector<std::string> names = PageNames(help.topics());
  const std::string page = topic == help.FindTopic("Contents") ? "index.html" : names[topic];
  SCOPED_TRACE(page);
  const std::string dom = browser.DumpDom(site / page);
  ASSERT_FALSE(dom.empty());
  EXPECT_NE(dom.find("<pre>"), std::string::npos);
  EXPECT_FALSE(HasControlBytes(dom));
  std::vector<std::string> bar;
  for (int target : {help.FindTopic("Contents"), help.FindTopic("Index"),
                     static_cast<int>(help.topics()[topic].previous),
                     static_cast<int>(help.topics()[topic].next)}) {
    if (target >= 0) bar.push_back(names[target]);
  }
  EXPECT_EQ(Links(dom, "<nav>", "</nav>"), bar);
  helpfile::HelpTopicText text;
  ASSERT_TRUE(help.LoadTopic(topic, text));
  std::vector<std::string> expected;
  for (helpfile::HelpLine& line : text.lines) {
    helpfile::CutLine(line, 132);
    for (const helpfile::HelpLink& link : line.links) {
      if (link.topic >= 0) expected.push_back(names[link.topic]);
    }
  }
  const std::vector<std::string> links = Links(dom, "<pre>", "</pre>");
  EXPECT_EQ(links, expected);
  for (const std::string& href : links) EXPECT_TRUE(fs::exists(site / href)) << href;
}

TEST_F(HtmlTest, PagesInChromium) {
  Browser browser;
  if (!browser.available()) GTEST_SKIP() << "chromium is not installed";
  const std::string hlp = CompileTestFile();
  ASSERT_EQ(Html({hlp, "site"}), 0) << err_.str();
  helpfile::HelpAccess help;
  ASSERT_TRUE(help.ReadHelpIndex(hlp));
  for (const char* name : {"Contents", "Printing", "Index"}) {
    CheckPage(browser, help, "site", help.FindTopic(name));
  }
  // The text as the browser holds it: code page 437 shown as Unicode, escapes undone.
  const std::string dom = browser.DumpDom("site/contents.html");
  EXPECT_NE(dom.find("<section id=\"results\" aria-live=\"polite\" hidden=\"\">"),
            std::string::npos);
  EXPECT_NE(dom.find("café ── ☺ \"quoted\" &lt;tag&gt; &amp; more."), std::string::npos);
}

// Words for an address: every byte but letters and digits as %xx.
std::string UrlWords(std::string_view utf8) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char c : utf8) {
    const auto b = static_cast<unsigned char>(c);
    if (std::isalnum(b)) {
      out.push_back(c);
    } else {
      out += '%';
      out += kHex[b >> 4];
      out += kHex[b & 15];
    }
  }
  return out;
}

struct Found {
  std::string page;
  int count;
  bool operator==(const Found&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Found& f) {
  return out << f.page << " " << f.count;
}

// The results a page shows: each topic's page and number of matches, in order.
std::vector<Found> ShownResults(const std::string& dom) {
  static const std::regex kItem(
      "<li><a href=\"([^\"]*)\">[^<]*</a> <span class=\"count\">([0-9]+)</span>");
  std::vector<Found> out;
  for (auto it = std::sregex_iterator(dom.begin(), dom.end(), kItem); it != std::sregex_iterator();
       ++it) {
    out.push_back({(*it)[1], std::stoi((*it)[2])});
  }
  return out;
}

// The viewer's search of all topics, as the site names the topics.
std::vector<Found> ViewerResults(helpfile::HelpAccess& help, std::string_view words) {
  helpfile::AllTopicsResult result;
  EXPECT_TRUE(helpfile::SearchAllTopics(help, helpfile::WordMatcher(words), result));
  const std::vector<std::string> names = PageNames(help.topics());
  std::vector<Found> out;
  for (const helpfile::TopicMatches& t : result.topics) {
    out.push_back({names[static_cast<std::size_t>(t.topic)], t.count});
  }
  return out;
}

// A page opened with ?q= shows what the viewer's search of all topics finds, topic for
// topic and count for count, and the links lead to the topics' pages.
void CheckSearch(Browser& browser, helpfile::HelpAccess& help, const fs::path& site,
                 const fs::path& page, std::string_view cp437Words) {
  const std::string words = dos::ConsoleToUtf8(cp437Words);
  SCOPED_TRACE(words);
  const std::string dom = browser.DumpDom(site / page, "?q=" + UrlWords(words));
  ASSERT_NE(dom.find("<section id=\"results\""), std::string::npos);
  const std::vector<Found> expected = ViewerResults(help, cp437Words);
  EXPECT_EQ(ShownResults(dom), expected);
  long long matches = 0;
  for (const Found& f : expected) {
    matches += f.count;
    EXPECT_TRUE(fs::exists(site / f.page)) << f.page;
  }
  std::string trimmed = words;
  trimmed.erase(0, trimmed.find_first_not_of(' '));
  trimmed.erase(trimmed.find_last_not_of(' ') + 1);
  // Text in a dumped DOM: only &, < and > escaped.
  std::string shown;
  for (char c : trimmed) {
    shown += c == '&' ? "&amp;" : c == '<' ? "&lt;" : c == '>' ? "&gt;" : std::string(1, c);
  }
  const std::string caption =
      expected.empty() ? "<h2>No topic holds these words.</h2>"
                       : "<h2>\"" + shown + "\": " + std::to_string(matches) + " matches in " +
                             std::to_string(expected.size()) + " topics</h2>";
  EXPECT_NE(dom.find(caption), std::string::npos) << caption << "\n" << dom;
  // While the results show, the topic's own text is hidden.
  EXPECT_NE(dom.find("<main hidden=\"\">"), std::string::npos);
}

TEST_F(HtmlTest, SearchFindsWhatTheViewerFinds) {
  Browser browser;
  if (!browser.available()) GTEST_SKIP() << "chromium is not installed";
  const std::string hlp = CompileTestFile();
  ASSERT_EQ(Html({hlp, "site"}), 0) << err_.str();
  helpfile::HelpAccess help;
  ASSERT_TRUE(help.ReadHelpIndex(hlp));
  for (const char* words : {
           "printing",            // in titles, links and text
           "CAF\x90",             // letter case and accents folded: café
           "e",                   // many matches in a line, the Index included
           "see printing, caf",   // across a link
           "  text.  ",           // blanks at both ends dropped
           "\"quoted\" <tag> &",  // characters the page escapes
           "\xC4\xC4 \x01",       // line drawing and a control code's picture
           "no such words",
       }) {
    CheckSearch(browser, help, "site", "printing.html", words);
  }
  // Typing into the box: a page of the test holds the site's page in a frame, types there
  // and copies what the frame shows once the typing has settled.
  Write("site/typing.html",
        "<!DOCTYPE html><title>t</title><iframe src=\"printing.html\"></iframe><script>\n"
        "var frame = document.querySelector('iframe');\n"
        "frame.onload = function () {\n"
        "  var d = frame.contentDocument, box = d.querySelector('input');\n"
        "  ['p', 'pr', 'pri', 'PRINT'].forEach(function (v) {\n"
        "    box.value = v; box.dispatchEvent(new Event('input'));\n"
        "  });\n"
        "  setTimeout(function () {\n"
        "    var out = document.createElement('div');\n"
        "    out.id = 'copy';\n"
        "    out.innerHTML = d.getElementById('results').innerHTML +\n"
        "        '<p>' + d.defaultView.location.search + '</p>';\n"
        "    document.body.appendChild(out);\n"
        "  }, 1000);\n"
        "};\n</script>\n");
  const std::string typed = browser.DumpDom(
      "site/typing.html", "", {"--allow-file-access-from-files", "--virtual-time-budget=5000"});
  EXPECT_EQ(ShownResults(typed), ViewerResults(help, "print"));
  EXPECT_NE(typed.find("<h2>\"PRINT\": "), std::string::npos) << typed;
  // The address remembers the words, so the search can be linked to.
  EXPECT_NE(typed.find("<p>?q=PRINT</p>"), std::string::npos) << typed;
  // Any page answers ?q=, index.html too; the result's first line is shown.
  const std::string dom = browser.DumpDom("site/index.html", "?q=quoted");
  EXPECT_NE(
      dom.find("<li><a href=\"contents.html\">Welcome &amp; &lt;friends&gt;</a> "
               "<span class=\"count\">1</span><pre>See Printing, café ── ☺ \"<mark>quoted</mark>\" "
               "&lt;tag&gt; &amp; more.</pre></li>"),
      std::string::npos)
      << dom;
}

TEST_F(HtmlTest, ManualSiteSearchInChromium) {
  Browser browser;
  if (!browser.available()) GTEST_SKIP() << "chromium is not installed";
  const fs::path site = ORVEX_MANUAL_SITE;
  if (!fs::exists(site / "index.html")) GTEST_SKIP() << "the manual's site is not built";
  helpfile::HelpAccess help;
  ASSERT_TRUE(help.ReadHelpIndex(ORVEX_MANUAL_HLP));
  for (const char* words : {"help file", "topic", "INDEX"}) {
    CheckSearch(browser, help, site, "index.html", words);
  }
}

TEST_F(HtmlTest, ManualSiteInChromium) {
  Browser browser;
  if (!browser.available()) GTEST_SKIP() << "chromium is not installed";
  const fs::path site = ORVEX_MANUAL_SITE;
  if (!fs::exists(site / "index.html")) GTEST_SKIP() << "the manual's site is not built";
  helpfile::HelpAccess help;
  ASSERT_TRUE(help.ReadHelpIndex(ORVEX_MANUAL_HLP));
  const int contents = help.FindTopic("Contents");
  ASSERT_GE(contents, 0);
  CheckPage(browser, help, site, contents);
  CheckPage(browser, help, site, help.FindTopic("Index"));
  if (help.topics()[contents].next >= 0) {
    CheckPage(browser, help, site, help.topics()[contents].next);
  }
}

TEST_F(HtmlTest, PageRendersInChromium) {
  Browser browser;
  if (!browser.available()) GTEST_SKIP() << "chromium is not installed";
  ASSERT_EQ(Html({CompileTestFile(), "site"}), 0) << err_.str();
  Write("blank.html", "<!DOCTYPE html><title>x</title>");
  const std::string blank = browser.Screenshot("blank.html");
  const std::string page = browser.Screenshot("site/contents.html");
  ASSERT_EQ(page.substr(0, 8), "\x89PNG\r\n\x1A\n");
  ASSERT_FALSE(blank.empty());
  // A blank screen packs into a few hundred bytes; the bar, the heading and the text do not.
  EXPECT_GT(page.size(), 4 * blank.size() + 2000) << blank.size();
}

TEST_F(HtmlTest, PagesAreValidHtml) {
  const std::string tidy = FindProgram("tidy");
  if (tidy.empty()) GTEST_SKIP() << "tidy is not installed";
  ASSERT_EQ(Html({CompileTestFile(), "site"}), 0) << err_.str();
  std::vector<fs::path> pages;
  for (const auto& e : fs::directory_iterator("site")) pages.push_back(e.path());
  if (fs::exists(fs::path(ORVEX_MANUAL_SITE) / "index.html")) {
    for (const auto& e : fs::directory_iterator(ORVEX_MANUAL_SITE)) pages.push_back(e.path());
  }
  for (const fs::path& page : pages) {
    if (page.extension() != ".html") continue;
    // Quiet, errors and warnings only, to standard output; exit code 0 means neither.
    EXPECT_EQ(RunProgram({tidy, "-q", "-e", "-f", "/dev/stdout", page.string()}, "tidy.log"), 0)
        << page << "\n"
        << ReadFile("tidy.log");
  }
}

}  // namespace
}  // namespace orvex::html
