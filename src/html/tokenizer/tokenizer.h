#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace parvane {

namespace tokenizer_scan {
class ByteSet;
}

// The WHATWG HTML tokenizer states. The tree builder switches between the first five; the rest
// are internal, except that tests may start in CdataSection.
enum class TokenizerState : std::uint8_t {
  Data,
  Rcdata,
  Rawtext,
  ScriptData,
  Plaintext,
  CdataSection,
  TagOpen,
  EndTagOpen,
  TagName,
  RcdataLessThanSign,
  RcdataEndTagOpen,
  RcdataEndTagName,
  RawtextLessThanSign,
  RawtextEndTagOpen,
  RawtextEndTagName,
  ScriptDataLessThanSign,
  ScriptDataEndTagOpen,
  ScriptDataEndTagName,
  ScriptDataEscapeStart,
  ScriptDataEscapeStartDash,
  ScriptDataEscaped,
  ScriptDataEscapedDash,
  ScriptDataEscapedDashDash,
  ScriptDataEscapedLessThanSign,
  ScriptDataEscapedEndTagOpen,
  ScriptDataEscapedEndTagName,
  ScriptDataDoubleEscapeStart,
  ScriptDataDoubleEscaped,
  ScriptDataDoubleEscapedDash,
  ScriptDataDoubleEscapedDashDash,
  ScriptDataDoubleEscapedLessThanSign,
  ScriptDataDoubleEscapeEnd,
  BeforeAttributeName,
  AttributeName,
  AfterAttributeName,
  BeforeAttributeValue,
  AttributeValueDoubleQuoted,
  AttributeValueSingleQuoted,
  AttributeValueUnquoted,
  AfterAttributeValueQuoted,
  SelfClosingStartTag,
  BogusComment,
  MarkupDeclarationOpen,
  CommentStart,
  CommentStartDash,
  Comment,
  CommentLessThanSign,
  CommentLessThanSignBang,
  CommentLessThanSignBangDash,
  CommentLessThanSignBangDashDash,
  CommentEndDash,
  CommentEnd,
  CommentEndBang,
  Doctype,
  BeforeDoctypeName,
  DoctypeName,
  AfterDoctypeName,
  AfterDoctypePublicKeyword,
  BeforeDoctypePublicIdentifier,
  DoctypePublicIdentifierDoubleQuoted,
  DoctypePublicIdentifierSingleQuoted,
  AfterDoctypePublicIdentifier,
  BetweenDoctypePublicAndSystemIdentifiers,
  AfterDoctypeSystemKeyword,
  BeforeDoctypeSystemIdentifier,
  DoctypeSystemIdentifierDoubleQuoted,
  DoctypeSystemIdentifierSingleQuoted,
  AfterDoctypeSystemIdentifier,
  BogusDoctype,
  CdataSectionBracket,
  CdataSectionEnd,
};

enum class TokenType : std::uint8_t { Doctype, StartTag, EndTag, Comment, Characters, EndOfFile };

// An attribute's value is read through valueView: a quoted value that stands in the input as
// written is only the view `verbatim`, with `value` left empty.
struct TokenAttribute {
  std::string name;
  std::string value;
  // The value's bytes in the input when it stands there as written: no character reference, no
  // NUL. Empty otherwise, and for an empty value.
  std::string_view verbatim;

  std::string_view valueView() const { return verbatim.empty() ? value : verbatim; }
};

struct TagToken {
  std::string name;
  bool selfClosing = false;

  std::span<const TokenAttribute> attributes() const { return {slots.data(), count}; }

  // Attribute slots are reused from tag to tag so that their strings keep their capacity.
  std::vector<TokenAttribute> slots;
  std::size_t count = 0;
};

struct DoctypeToken {
  std::string name;
  std::string publicId;
  std::string systemId;
  bool hasName = false;
  bool hasPublicId = false;
  bool hasSystemId = false;
  bool forceQuirks = false;
};

// One token as the tree builder sees it. The views stay valid until the next call of `next`.
struct Token {
  TokenType type = TokenType::EndOfFile;
  std::string_view text;  // Characters and Comment
  const TagToken* tag = nullptr;
  const DoctypeToken* doctype = nullptr;
};

// The input without a UTF-8 byte-order mark at its very start.
std::string_view withoutByteOrderMark(std::string_view input);

// Replaces invalid UTF-8 sequences with U+FFFD and normalizes CR and CR LF to LF. Returns `raw`
// itself when nothing had to change, otherwise a view of `storage`.
std::string_view preprocessInput(std::string_view raw, std::string& storage);

// The WHATWG HTML tokenizer over a preprocessed UTF-8 input held in memory in full.
class Tokenizer {
 public:
  // Room for the attributes of a typical tag up front: grown from nothing, the list was
  // reallocated four times on nearly every document.
  explicit Tokenizer(std::string_view input) : input_(input) { tag_.slots.reserve(8); }

  // Inline, so that the caller's token is filled field by field: a record returned through
  // memory is written in smaller pieces than it is read back in, which stalls store forwarding.
  Token next() {
    if (delivered_ == queued_) refill();
    Token token;
    token.type = queue_[delivered_++];
    switch (token.type) {
      case TokenType::Characters:
        token.text = flushedText_;
        break;
      case TokenType::Comment:
        token.text = comment_;
        break;
      case TokenType::StartTag:
      case TokenType::EndTag:
        token.tag = &tag_;
        break;
      case TokenType::Doctype:
        token.doctype = &doctype_;
        break;
      case TokenType::EndOfFile:
        break;
    }
    return token;
  }

  void setState(TokenizerState state) { state_ = state; }
  // The tag name an end tag must carry to close RCDATA, RAWTEXT or script data.
  void setLastStartTag(std::string_view name) { lastStartTag_ = name; }
  // Whether the adjusted current node is outside the HTML namespace, which makes "<![CDATA["
  // open a CDATA section instead of a bogus comment.
  void setAllowCdata(bool allow) { allowCdata_ = allow; }

 private:
  // Runs the states until they have queued a token.
  void refill();
  // Runs the current state once; states consume input and queue tokens.
  void step();

  // Data-like states (tokenizer_data_states.cpp).
  bool consumeTextRun(const tokenizer_scan::ByteSet& stops);
  void data();
  void rcdata();
  void rawtext();
  void scriptData();
  void plaintext();
  void textLessThanSign(TokenizerState endTagOpen, TokenizerState textState);
  void textEndTagOpen(TokenizerState endTagName, TokenizerState textState);
  void textEndTagName(TokenizerState textState);
  void scriptDataEscapeStart();
  void scriptDataEscapeStartDash();
  void scriptDataEscaped();
  void scriptDataEscapedDash();
  void scriptDataEscapedDashDash();
  void scriptDataEscapedLessThanSign();
  void scriptDataDoubleEscapeStart();
  void scriptDataDoubleEscaped();
  void scriptDataDoubleEscapedDash();
  void scriptDataDoubleEscapedDashDash();
  void scriptDataDoubleEscapedLessThanSign();
  void scriptDataDoubleEscapeEnd();
  void cdataSection();
  void cdataSectionBracket();
  void cdataSectionEnd();

  // Tags and attributes (tokenizer_tag_states.cpp).
  void tagOpen();
  void endTagOpen();
  void tagName();
  void beforeAttributeName();
  void attributeName();
  void afterAttributeName();
  void beforeAttributeValue();
  void attributeValueQuoted(char quote);
  void attributeValueUnquoted();
  void afterAttributeValueQuoted();
  void selfClosingStartTag();
  void startTag(bool isEnd);
  void startAttribute();
  void finishAttributeName();
  void emitTag();

  // Comments and markup declarations (tokenizer_comment_states.cpp).
  void markupDeclarationOpen();
  void bogusComment();
  void commentStart();
  void commentStartDash();
  void comment();
  void commentLessThanSign();
  void commentLessThanSignBang();
  void commentLessThanSignBangDash();
  void commentLessThanSignBangDashDash();
  void commentEndDash();
  void commentEnd();
  void commentEndBang();
  void emitComment();

  // Doctypes (tokenizer_doctype_states.cpp).
  void doctype();
  void beforeDoctypeName();
  void doctypeName();
  void afterDoctypeName();
  void afterDoctypeKeyword(bool isPublic);
  void beforeDoctypeIdentifier(bool isPublic);
  void doctypeIdentifierQuoted(bool isPublic, char quote);
  void afterDoctypePublicIdentifier();
  void betweenDoctypePublicAndSystemIdentifiers();
  void afterDoctypeSystemIdentifier();
  void bogusDoctype();
  void emitDoctype();
  void emitDoctypeAtEndOfFile();

  // Character references (tokenizer_character_references.cpp). The input position is just after
  // the '&'. Appends the decoded text, or the '&' and what follows when nothing is decoded.
  void characterReference(std::string& out, bool inAttribute);
  void consumeCharacterReference(bool inAttribute);

  // Pending character data: a view into the input while it stays contiguous, else owned.
  void appendInput(std::size_t begin, std::size_t end);
  void appendText(std::string_view text);
  void flushCharacters();
  void emitEndOfFile();
  bool appropriateEndTag() const { return tag_.name == lastStartTag_; }

  bool atEnd() const { return pos_ >= input_.size(); }
  char peek() const { return input_[pos_]; }
  bool lookingAt(std::string_view text) const;
  bool lookingAtIgnoringCase(std::string_view lowercase) const;

  std::string_view input_;
  std::size_t pos_ = 0;
  TokenizerState state_ = TokenizerState::Data;
  TokenizerState returnState_ = TokenizerState::Data;

  std::size_t charsBegin_ = 0;
  std::size_t charsEnd_ = 0;
  std::string chars_;
  bool charsOwned_ = false;
  std::string flushedChars_;
  std::string_view flushedText_;

  TagToken tag_;
  bool isEndTag_ = false;
  bool dropAttribute_ = false;
  std::unordered_set<std::string> attributeNames_;  // only for tags with many attributes
  std::string lastStartTag_;
  std::string comment_;
  DoctypeToken doctype_;
  std::string temporaryBuffer_;
  std::string referenceScratch_;
  bool allowCdata_ = false;

  TokenType queue_[4] = {};
  std::size_t queued_ = 0;
  std::size_t delivered_ = 0;
  bool ended_ = false;
};

}  // namespace parvane
