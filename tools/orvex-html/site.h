// A help file as a static web site: one page per topic, the references as links, a bar with
// Contents, Index, Previous and Next as the viewer has them.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "helpfile/help_access.h"

namespace orvex::html {

// The words of the site, code page 437 like the vocabulary; captions mark their hot key
// with a tilde.
struct SiteTexts {
  std::string contents = "~Contents";
  std::string index = "~Index";
  std::string previous = "~Previous";
  std::string next = "~Next";
  std::string indexTitle = "Index";  // the caption of the generated Index topic
  std::string notFound = "Help file not found.";
  std::string invalid = "Invalid help file.";
  // The search: the box's label, the caption of a result ("%1" the words, "%2" the
  // matches, "%3" the topics) and what an empty result says.
  std::string search = "Search";
  std::string resultCaption = "\"%1\": %2 matches in %3 topics";
  std::string noResult = "No topic holds these words.";
};

// Page file names in topic-number order: the name with letters in lower case, other bytes
// than digits and '-' as "_xx", cut to a sane length, made unique by "-2", "-3"... in
// topic-number order; "index" and "style" are the site's own.
std::vector<std::string> PageNames(const std::vector<helpfile::TopicEntry>& topics);

// Code page 437 text as HTML text: every byte its glyph (control bytes their pictures),
// with &, <, > and " escaped.
std::string HtmlText(std::string_view cp437);

// The search index of a help file, search-index.js: every topic's text lines as the
// viewer's search of all topics reads them (the order of the file, lines as the help text
// zone holds them), in code page 437 shown as Unicode, and the fold of key word ordering as
// a table of those characters, so that the page's script matches exactly as the viewer
// does. False with the viewer's message number in help when the file cannot be read.
bool SearchIndexScript(helpfile::HelpAccess& help, const std::vector<std::string>& pages,
                       const std::string& indexCaption, std::string& script);

// Writes the site of a loaded help file into folder (made when missing): the topic
// pages, index.html (the Contents topic, else Index), style.css, and the search:
// search.js and search-index.js. False with a message when the help file cannot be read
// again or a file cannot be written.
bool WriteSite(helpfile::HelpAccess& help, const std::filesystem::path& folder,
               const SiteTexts& texts, std::string& error);

// The program: arguments after its name; messages to err. Exit code 0 or 1.
int RunOrvexHtml(const std::vector<std::string>& args, const SiteTexts& texts, std::ostream& out,
                 std::ostream& err);

}  // namespace orvex::html
