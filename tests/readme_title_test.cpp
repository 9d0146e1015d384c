// The window's title the READMEs quote is the one the program makes from the
// example's sets, in each README's language, so that the figures written by
// scripts/make-readme-numbers.sh from the report are the title's own.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "notebook/notebook.h"
#include "shell/session_title.h"

namespace foucault {
namespace {

std::string source(const std::string& file) {
  std::ifstream in(std::string(FOUCAULT_SOURCE_DIR) + "/" + file);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ReadmeTitle, TheReadmesQuoteTheTitleOfTheExample) {
  const notebook::Notebook book =
      notebook::read_notebook(std::string(FOUCAULT_SOURCE_DIR) + "/examples/200f6_paraboloid.toml");
  const std::string english = session_title(book, TitleLanguage::en);
  const std::string french = session_title(book, TitleLanguage::fr);
  EXPECT_NE(source("README.md").find("\"" + english + "\""), std::string::npos) << english;
  EXPECT_NE(source("README.fr.md").find("« " + french + " »"), std::string::npos) << french;
}

}  // namespace
}  // namespace foucault
