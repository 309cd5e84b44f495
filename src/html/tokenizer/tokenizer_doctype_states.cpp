// DOCTYPE states. The tree builder keeps only the name, but the identifiers and the force-quirks
// flag are tokenized as the standard says so that what follows a doctype is read correctly.
#include "html/tokenizer/tokenizer.h"
#include "html/tokenizer/tokenizer_scan.h"

namespace parvane {

using namespace tokenizer_scan;
using S = TokenizerState;

void Tokenizer::emitDoctype() {
  flushCharacters();
  queue_[queued_++] = TokenType::Doctype;
}

// The end of input inside a DOCTYPE, the same in every DOCTYPE state: "Set the current DOCTYPE
// token's force-quirks flag to on. Emit the current DOCTYPE token. Emit an end-of-file token."
void Tokenizer::emitDoctypeAtEndOfFile() {
  doctype_.forceQuirks = true;
  emitDoctype();
  emitEndOfFile();
}

namespace {
void resetDoctype(DoctypeToken& doctype) {
  doctype.name.clear();
  doctype.publicId.clear();
  doctype.systemId.clear();
  doctype.hasName = doctype.hasPublicId = doctype.hasSystemId = false;
  doctype.forceQuirks = false;
}
}  // namespace

void Tokenizer::doctype() {
  resetDoctype(doctype_);
  if (atEnd()) return emitDoctypeAtEndOfFile();
  if (isTokenizerWhitespace(peek())) ++pos_;
  state_ = S::BeforeDoctypeName;
}

void Tokenizer::beforeDoctypeName() {
  while (!atEnd() && isTokenizerWhitespace(peek())) ++pos_;
  if (atEnd()) return emitDoctypeAtEndOfFile();
  if (peek() == '>') {
    ++pos_;
    doctype_.forceQuirks = true;
    state_ = S::Data;
    return emitDoctype();
  }
  doctype_.hasName = true;
  state_ = S::DoctypeName;
}

void Tokenizer::doctypeName() {
  while (!atEnd()) {
    char c = input_[pos_++];
    if (isTokenizerWhitespace(c)) {
      state_ = S::AfterDoctypeName;
      return;
    }
    if (c == '>') {
      state_ = S::Data;
      return emitDoctype();
    }
    if (c == '\0') {
      doctype_.name.append(kReplacementCharacter);
    } else {
      doctype_.name.push_back(toAsciiLower(c));
    }
  }
  emitDoctypeAtEndOfFile();
}

void Tokenizer::afterDoctypeName() {
  while (!atEnd() && isTokenizerWhitespace(peek())) ++pos_;
  if (atEnd()) return emitDoctypeAtEndOfFile();
  if (peek() == '>') {
    ++pos_;
    state_ = S::Data;
    return emitDoctype();
  }
  if (lookingAtIgnoringCase("public")) {
    pos_ += 6;
    state_ = S::AfterDoctypePublicKeyword;
  } else if (lookingAtIgnoringCase("system")) {
    pos_ += 6;
    state_ = S::AfterDoctypeSystemKeyword;
  } else {
    doctype_.forceQuirks = true;
    state_ = S::BogusDoctype;
  }
}

// The after-keyword and before-identifier states differ only in whether whitespace was required,
// which matters for parse errors alone; both start an identifier at a quote.
void Tokenizer::afterDoctypeKeyword(bool isPublic) {
  if (!atEnd() && isTokenizerWhitespace(peek())) {
    ++pos_;
    state_ = isPublic ? S::BeforeDoctypePublicIdentifier : S::BeforeDoctypeSystemIdentifier;
    return;
  }
  beforeDoctypeIdentifier(isPublic);
}

void Tokenizer::beforeDoctypeIdentifier(bool isPublic) {
  while (!atEnd() && isTokenizerWhitespace(peek())) ++pos_;
  if (atEnd()) return emitDoctypeAtEndOfFile();
  char c = peek();
  if (c == '"' || c == '\'') {
    ++pos_;
    if (isPublic) {
      doctype_.hasPublicId = true;
      state_ = c == '"' ? S::DoctypePublicIdentifierDoubleQuoted
                        : S::DoctypePublicIdentifierSingleQuoted;
    } else {
      doctype_.hasSystemId = true;
      state_ = c == '"' ? S::DoctypeSystemIdentifierDoubleQuoted
                        : S::DoctypeSystemIdentifierSingleQuoted;
    }
    return;
  }
  doctype_.forceQuirks = true;
  if (c == '>') {
    ++pos_;
    state_ = S::Data;
    return emitDoctype();
  }
  state_ = S::BogusDoctype;
}

void Tokenizer::doctypeIdentifierQuoted(bool isPublic, char quote) {
  static constexpr ByteSet kDoubleQuotedStops("\">");
  static constexpr ByteSet kSingleQuotedStops("'>");
  std::string& identifier = isPublic ? doctype_.publicId : doctype_.systemId;
  // The identifier up to its quote is appended whole, NULs replaced, in one allocation: a
  // character at a time regrew it every few characters of a long public identifier.
  std::size_t close =
      findFirstOf(input_, pos_, quote == '"' ? kDoubleQuotedStops : kSingleQuotedStops);
  appendReplacingNul(identifier, input_.substr(pos_, close - pos_));
  pos_ = close;
  if (atEnd()) return emitDoctypeAtEndOfFile();
  char c = input_[pos_++];
  if (c == quote) {
    state_ = isPublic ? S::AfterDoctypePublicIdentifier : S::AfterDoctypeSystemIdentifier;
    return;
  }
  doctype_.forceQuirks = true;
  state_ = S::Data;
  emitDoctype();
}

void Tokenizer::afterDoctypePublicIdentifier() {
  if (!atEnd() && isTokenizerWhitespace(peek())) {
    ++pos_;
    state_ = S::BetweenDoctypePublicAndSystemIdentifiers;
    return;
  }
  betweenDoctypePublicAndSystemIdentifiers();
}

void Tokenizer::betweenDoctypePublicAndSystemIdentifiers() {
  while (!atEnd() && isTokenizerWhitespace(peek())) ++pos_;
  if (atEnd()) return emitDoctypeAtEndOfFile();
  char c = peek();
  if (c == '>') {
    ++pos_;
    state_ = S::Data;
    return emitDoctype();
  }
  if (c == '"' || c == '\'') {
    ++pos_;
    doctype_.hasSystemId = true;
    state_ =
        c == '"' ? S::DoctypeSystemIdentifierDoubleQuoted : S::DoctypeSystemIdentifierSingleQuoted;
    return;
  }
  doctype_.forceQuirks = true;
  state_ = S::BogusDoctype;
}

void Tokenizer::afterDoctypeSystemIdentifier() {
  while (!atEnd() && isTokenizerWhitespace(peek())) ++pos_;
  if (atEnd()) return emitDoctypeAtEndOfFile();
  if (peek() == '>') {
    ++pos_;
    state_ = S::Data;
    return emitDoctype();
  }
  // Unexpected character: the rest up to '>' is ignored, without forcing quirks.
  state_ = S::BogusDoctype;
}

void Tokenizer::bogusDoctype() {
  std::size_t end = input_.find('>', pos_);
  if (end == std::string_view::npos) {
    pos_ = input_.size();
    emitDoctype();
    return emitEndOfFile();
  }
  pos_ = end + 1;
  state_ = S::Data;
  emitDoctype();
}

}  // namespace parvane
