// orvex-html HELPFILE OUTDIR: a help file as a static web site.
#include <iostream>
#include <string>
#include <vector>

#include "platform/vocabulary.h"
#include "tools/orvex-html/site.h"

int main(int argc, char** argv) {
  orvex::html::SiteTexts texts;
  // The viewer's English words when the container is at hand; the same words built in
  // otherwise.
  if (orvex::SetLanguage(orvex::kEnglish)) {
    auto take = [](std::string& text, int number) {
      const std::string& word = orvex::VocabularyText(number);
      if (word != "(?)") text = word;
    };
    take(texts.contents, 80);
    take(texts.index, 81);
    take(texts.previous, 83);
    take(texts.next, 84);
    take(texts.indexTitle, 30);
    take(texts.notFound, 120);
    take(texts.invalid, 121);
    take(texts.search, 85);
    take(texts.resultCaption, 126);
    take(texts.noResult, 129);
  }
  return orvex::html::RunOrvexHtml(std::vector<std::string>(argv + 1, argv + argc), texts,
                                   std::cout, std::cerr);
}
