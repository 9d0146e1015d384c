// The messages of the readers (the notebook, the journal, the list of frames
// and the frames themselves) and of the command line's parser, in French. The
// readers speak English only; their texts are put into the report's language
// here, where a message is printed.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "notebook/notebook.h"
#include "report/texts.h"

namespace foucault::report {

// One message and its French. A "{}" stands for a value the reader fills in
// (a number, a name, a word of the file), or "{N}" the value N (from 0)
// where French orders them otherwise; a value that is itself one of the
// readers' words ("an integer", "a notebook") is put into French too.
struct ReaderText {
  std::string_view english, french;
};

// Every message text of the table, in the order they are tried.
std::span<const ReaderText> reader_texts();

// A message in the language: the parts joined by "; " each put into it,
// after any place and field before them ("notebook.toml:3:1: mirror.conic: ");
// a part the table does not hold is kept as it is. English is kept whole.
std::string reader_message(std::string_view english, Language language);

// The InputError's text in the language: its place as in English, for the
// editors ("notebook.toml:3:1: "), its field, then its message.
std::string input_error_text(const notebook::InputError& error, Language language);

}  // namespace foucault::report
