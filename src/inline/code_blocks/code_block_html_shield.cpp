#include "inline/code_blocks/code_block_html_shield.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "base/ascii_case.h"
#include "inline/code_blocks/code_block_css_position.h"

namespace parvane {
namespace {

bool isAsciiAlpha(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Stands in a tag or attribute name for a code block, so that the name matches no known one.
constexpr char kBlockInName = '\x01';

bool isOneOf(std::string_view name, std::initializer_list<std::string_view> names) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// Elements whose content the tokenizer reads as text up to their end tag.
bool hasRawTextContent(std::string_view name) {
  return isOneOf(name,
                 {"style", "script", "xmp", "iframe", "noembed", "noframes", "textarea", "title"});
}

// Start tags that the tree builder places before the body without opening it.
bool belongsBeforeBody(std::string_view name) {
  return isOneOf(name, {"html", "head", "title", "meta", "link", "style", "script", "base",
                        "noscript", "template", "basefont", "bgsound"});
}

// Follows the input far enough to know, at each code block, whether it stands in text, in a tag,
// in an attribute value (of `style` or another), in raw text or in a comment; and, for text,
// whether the tree builder would insert it in place. This is a small model of the tokenizer and
// of the two tree builder decisions that move text: foster parenting, when the current node is a
// table, tbody, thead, tfoot or tr, and text before the body, which opens it.
class HtmlShield {
 public:
  HtmlShield(std::string_view html, ParseMode mode, PlaceholderTable& table, std::stop_token stop)
      : html_(html),
        table_(table),
        stop_(std::move(stop)),
        outsideBody_(mode == ParseMode::WholeDocument) {
    out_.reserve(html.size());
  }

  std::string run() {
    constexpr std::size_t kStopCheckInterval = 1 << 16;
    std::size_t nextStopCheck = kStopCheckInterval;
    while (position_ < html_.size()) {
      if (position_ >= nextStopCheck) {
        if (stop_.stop_requested()) break;
        nextStopCheck = position_ + kStopCheckInterval;
      }
      if (std::size_t length = table_.blockLengthAt(html_, position_)) {
        writeBlock(html_.substr(position_, length));
        position_ += length;
        continue;
      }
      step(html_[position_]);
    }
    return std::move(out_);
  }

 private:
  enum class State {
    Data,
    TagName,
    BeforeAttributeName,
    AttributeName,
    AfterAttributeName,
    BeforeAttributeValue,
    AttributeValueQuoted,
    AttributeValueUnquoted,
    Comment,
    BogusComment,
    RawText,
    PlainText,
  };
  // Open tables and the cells, captions of them, innermost last.
  enum class TableLevel { Table, Cell };

  std::string_view following(std::size_t offset = 1) const {
    return position_ + offset <= html_.size() ? html_.substr(position_ + offset)
                                              : std::string_view();
  }

  bool inTableContext() const { return !tables_.empty() && tables_.back() == TableLevel::Table; }

  void writeBlock(std::string_view block) {
    std::string_view after = html_.substr(position_ + block.size());
    PlaceholderForm form = PlaceholderForm::Token;
    switch (state_) {
      case State::Data:
        if (outsideBody_ || inTableContext()) form = PlaceholderForm::HtmlComment;
        break;
      case State::TagName:
        tagName_.push_back(kBlockInName);
        break;
      case State::BeforeAttributeName:
      case State::AfterAttributeName:
        attributeName_.clear();
        [[fallthrough]];
      case State::AttributeName:
        attributeName_.push_back(kBlockInName);
        state_ = State::AttributeName;
        form = after.empty() || isAsciiWhitespace(after.front()) || after.front() == '/' ||
                       after.front() == '>'
                   ? PlaceholderForm::BareAttribute
                   : PlaceholderForm::NameToken;
        break;
      case State::BeforeAttributeValue:
        startAttributeValue(State::AttributeValueUnquoted);
        [[fallthrough]];
      case State::AttributeValueQuoted:
      case State::AttributeValueUnquoted:
      case State::RawText:
        if (css_) {
          form = css_->formFor(after);
          css_->observeBlock(form);
        }
        break;
      case State::Comment:
      case State::BogusComment:
      case State::PlainText:
        break;
    }
    table_.write(block, form, out_);
  }

  void emit(char c) {
    out_.push_back(c);
    ++position_;
  }

  void step(char c) {
    switch (state_) {
      case State::Data:
        return stepData(c);
      case State::TagName:
        if (isAsciiWhitespace(c) || c == '/') {
          state_ = State::BeforeAttributeName;
        } else if (c == '>') {
          finishTag();
        } else {
          tagName_.push_back(toAsciiLower(c));
        }
        return emit(c);
      case State::BeforeAttributeName:
      case State::AfterAttributeName:
        if (c == '>') {
          finishTag();
        } else if (c == '=' && state_ == State::AfterAttributeName) {
          state_ = State::BeforeAttributeValue;
        } else if (c == '/') {
          state_ = State::BeforeAttributeName;
        } else if (!isAsciiWhitespace(c)) {
          attributeName_.assign(1, toAsciiLower(c));
          state_ = State::AttributeName;
        }
        return emit(c);
      case State::AttributeName:
        if (isAsciiWhitespace(c)) {
          state_ = State::AfterAttributeName;
        } else if (c == '/') {
          state_ = State::BeforeAttributeName;
        } else if (c == '=') {
          state_ = State::BeforeAttributeValue;
        } else if (c == '>') {
          finishTag();
        } else {
          attributeName_.push_back(toAsciiLower(c));
        }
        return emit(c);
      case State::BeforeAttributeValue:
        if (c == '"' || c == '\'') {
          quote_ = c;
          startAttributeValue(State::AttributeValueQuoted);
          return emit(c);
        }
        if (c == '>') {
          finishTag();
          return emit(c);
        }
        if (isAsciiWhitespace(c)) return emit(c);
        startAttributeValue(State::AttributeValueUnquoted);
        return step(c);
      case State::AttributeValueQuoted:
        if (c == quote_) {
          css_.reset();
          state_ = State::BeforeAttributeName;
        } else if (css_) {
          css_->observe(c);
        }
        return emit(c);
      case State::AttributeValueUnquoted:
        if (isAsciiWhitespace(c)) {
          css_.reset();
          state_ = State::BeforeAttributeName;
        } else if (c == '>') {
          css_.reset();
          finishTag();
        } else if (css_) {
          css_->observe(c);
        }
        return emit(c);
      case State::Comment:
        // `-->` and the `<!-->` of an empty comment alike end where `>` follows `--`.
        if (c == '>' && out_.ends_with("--")) state_ = State::Data;
        return emit(c);
      case State::BogusComment:
        if (c == '>') state_ = State::Data;
        return emit(c);
      case State::RawText:
        if (c == '<' && endsRawText()) {
          css_.reset();
          state_ = State::Data;
          return stepData(c);
        }
        if (css_) css_->observe(c);
        return emit(c);
      case State::PlainText:
        return emit(c);
    }
  }

  void stepData(char c) {
    if (c != '<') {
      if (!isAsciiWhitespace(c)) outsideBody_ = false;
      return emit(c);
    }
    std::string_view rest = following();
    bool startsName =
        !rest.empty() && (isAsciiAlpha(rest.front()) || table_.blockLengthAt(rest, 0) > 0);
    if (startsName) {
      startTag(false);
      return emit(c);
    }
    if (rest.starts_with("/")) {
      std::string_view name = rest.substr(1);
      if (!name.empty() && (isAsciiAlpha(name.front()) || table_.blockLengthAt(name, 0) > 0)) {
        startTag(true);
        emit(c);
        return emit('/');
      }
      state_ = State::BogusComment;
      return emit(c);
    }
    if (rest.starts_with("!--")) {
      state_ = State::Comment;
      emit(c);
      emit('!');
      emit('-');
      return emit('-');
    }
    if (rest.starts_with("!") || rest.starts_with("?")) state_ = State::BogusComment;
    return emit(c);
  }

  void startTag(bool endTag) {
    state_ = State::TagName;
    endTag_ = endTag;
    tagName_.clear();
    attributeName_.clear();
  }

  void startAttributeValue(State state) {
    state_ = state;
    if (!endTag_ && attributeName_ == "style") css_.emplace(CssPosition::Start::DeclarationList);
  }

  bool endsRawText() const {
    std::string_view rest = following();
    if (!rest.starts_with("/") || !startsWithIgnoringAsciiCase(rest.substr(1), rawTextName_)) {
      return false;
    }
    std::string_view after = rest.substr(1 + rawTextName_.size());
    return after.empty() || isAsciiWhitespace(after.front()) || after.front() == '/' ||
           after.front() == '>';
  }

  // The tag ends at the current `>`: what follows it depends on which tag it was.
  void finishTag() {
    state_ = State::Data;
    if (endTag_) return finishEndTag();
    if (!belongsBeforeBody(tagName_)) outsideBody_ = false;
    if (hasRawTextContent(tagName_)) {
      state_ = State::RawText;
      rawTextName_ = tagName_;
      if (tagName_ == "style") css_.emplace(CssPosition::Start::Stylesheet);
    } else if (tagName_ == "plaintext") {
      state_ = State::PlainText;
    } else if (tagName_ == "table") {
      tables_.push_back(TableLevel::Table);
    } else if (isOneOf(tagName_, {"td", "th", "caption"})) {
      if (inTableContext()) tables_.push_back(TableLevel::Cell);
    } else if (isOneOf(tagName_, {"tr", "tbody", "thead", "tfoot", "colgroup", "col"})) {
      // These close an open cell, as the tree builder closes it for them.
      if (!tables_.empty() && tables_.back() == TableLevel::Cell) tables_.pop_back();
    }
  }

  void finishEndTag() {
    if (isOneOf(tagName_, {"td", "th", "caption"})) {
      if (!tables_.empty() && tables_.back() == TableLevel::Cell) tables_.pop_back();
    } else if (tagName_ == "table") {
      while (!tables_.empty() && tables_.back() == TableLevel::Cell) tables_.pop_back();
      if (!tables_.empty()) tables_.pop_back();
    } else if (tagName_ == "body" || tagName_ == "html") {
      // After the body, text is moved back into it; a comment stays where it is.
      outsideBody_ = true;
    }
  }

  std::string_view html_;
  PlaceholderTable& table_;
  std::stop_token stop_;
  std::string out_;
  std::size_t position_ = 0;
  State state_ = State::Data;
  bool endTag_ = false;
  std::string tagName_;
  std::string attributeName_;
  std::string rawTextName_;
  char quote_ = '"';
  bool outsideBody_;
  std::vector<TableLevel> tables_;
  // The CSS of the `<style>` text or `style` attribute value being read.
  std::optional<CssPosition> css_;
};

}  // namespace

std::string shieldHtmlCodeBlocks(std::string_view html, ParseMode mode, PlaceholderTable& table,
                                 std::stop_token stop) {
  return HtmlShield(html, mode, table, std::move(stop)).run();
}

std::string shieldCssCodeBlocks(std::string_view css, PlaceholderTable& table) {
  std::string out;
  out.reserve(css.size());
  CssPosition position(CssPosition::Start::Stylesheet);
  for (std::size_t at = 0; at < css.size();) {
    if (std::size_t length = table.blockLengthAt(css, at)) {
      PlaceholderForm form = position.formFor(css.substr(at + length));
      position.observeBlock(form);
      table.write(css.substr(at, length), form, out);
      at += length;
      continue;
    }
    position.observe(css[at]);
    out.push_back(css[at++]);
  }
  return out;
}

}  // namespace parvane
