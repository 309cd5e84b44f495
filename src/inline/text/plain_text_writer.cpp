/*
 * Builds plain text line by line. Incoming text is cut into runs; before a run is added,
 * beforeContent settles the breaks and the space still owed, and appendContent then puts it on the
 * current line and into every open capture. flushLine wraps that line to the width and moves it to
 * the output behind the active prefixes. Breaks and spaces stay pending until content follows, so
 * none pile up, and finish must come last to write the line still open.
 */
#include "inline/text/plain_text_writer.h"

#include <algorithm>
#include <array>

#include "base/ascii_case.h"

namespace parvane {

namespace {

constexpr std::string_view kNoBreakSpace = "\xC2\xA0";

// Characters that take no room on a line: the zero-width space and non-joiner, the word joiner,
// the byte order mark, the soft hyphen and the combining grapheme joiner, which e-mails repeat
// to pad a preheader. The zero-width joiner stays: emoji sequences need it.
constexpr std::array<std::string_view, 6> kInvisible = {
    "\xE2\x80\x8B", "\xE2\x80\x8C", "\xE2\x81\xA0", "\xEF\xBB\xBF", "\xC2\xAD", "\xCD\x8F"};

// Returns the length in bytes of the invisible character at this place, or 0. A character cut off
// by the end of the text does not match.
std::size_t invisibleAt(std::string_view text, std::size_t at) {
  for (std::string_view character : kInvisible) {
    if (text.substr(at, character.size()) == character) return character.size();
  }
  return 0;
}

bool endsWithSpace(std::string_view text) {
  return !text.empty() && text.back() == ' ';
}

// The text without the spaces, no-break spaces included, at its end.
std::string_view trimmedEnd(std::string_view text) {
  while (true) {
    if (endsWithSpace(text)) {
      text.remove_suffix(1);
    } else if (text.ends_with(kNoBreakSpace)) {
      text.remove_suffix(kNoBreakSpace.size());
    } else {
      return text;
    }
  }
}

// No-break spaces become plain ones only here, after wrapping, so that flushLine does not break a
// line at them.
void appendReadable(std::string& out, std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    if (text.substr(at, kNoBreakSpace.size()) == kNoBreakSpace) {
      out.push_back(' ');
      at += kNoBreakSpace.size();
    } else {
      out.push_back(text[at++]);
    }
  }
}

}  // namespace

std::size_t PlainTextWriter::displayWidth(std::string_view text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    // Skips UTF-8 continuation bytes, so a two-byte "é" counts as one.
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

void PlainTextWriter::text(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size()) {
    if (isAsciiWhitespace(text[at])) {
      // Only noted, and kept across calls: "a " followed by " b" from another node gives "a b".
      pendingSpace_ = true;
      ++at;
      continue;
    }
    std::size_t end = at;
    while (end < text.size() && !isAsciiWhitespace(text[end])) {
      if (std::size_t skip = invisibleAt(text, end)) {
        // Writes the part before the invisible character and goes on after it. No space is pending
        // by then, so the two halves of the word join.
        if (end > at) {
          beforeContent();
          appendContent(text.substr(at, end - at));
        }
        end += skip;
        at = end;
        continue;
      }
      ++end;
    }
    if (end > at) {
      beforeContent();
      appendContent(text.substr(at, end - at));
    }
    at = end;
  }
}

void PlainTextWriter::preformatted(std::string_view text) {
  std::size_t at = 0;
  while (at <= text.size()) {
    std::size_t end = std::min(text.find('\n', at), text.size());
    std::string_view piece = text.substr(at, end - at);
    if (piece.ends_with('\r')) piece.remove_suffix(1);
    if (!piece.empty()) {
      beforeContent();
      // Set after beforeContent, which may flush an earlier line and clear the flag with it.
      lineIsPreformatted_ = true;
      appendContent(piece);
    }
    if (end == text.size()) break;
    lineBreak();
    // lineBreak has cleared the flag, and the next line is preformatted too.
    lineIsPreformatted_ = true;
    at = end + 1;
  }
}

void PlainTextWriter::lineBreak() {
  beforeContent();
  // Writes an empty line as well, so a second break in a row leaves a blank line.
  flushLine(true);
  for (std::string& capture : captures_) {
    if (!capture.empty() && !endsWithSpace(capture)) capture.push_back(' ');
  }
}

void PlainTextWriter::blockBoundary(std::size_t blankLines) {
  // The larger request wins rather than the sum: a paragraph's end and the next one's start both
  // ask for one blank line, and one is written.
  pendingBreaks_ = std::max(pendingBreaks_, blankLines + 1);
  for (std::string& capture : captures_) {
    if (!capture.empty() && !endsWithSpace(capture)) capture.push_back(' ');
  }
}

void PlainTextWriter::pushPrefix(std::string first, std::string rest) {
  // The line before the prefix is written without it.
  flushLine(false);
  prefixes_.push_back({std::move(first), std::move(rest)});
}

void PlainTextWriter::popPrefix() {
  // The last line still needs the prefix that is about to go. An item without content is dropped
  // here, marker included.
  flushLine(false);
  if (!prefixes_.empty()) prefixes_.pop_back();
}

std::string PlainTextWriter::endCapture() {
  if (captures_.empty()) return {};
  std::string capture = std::move(captures_.back());
  captures_.pop_back();
  capture.resize(trimmedEnd(capture).size());
  return capture;
}

void PlainTextWriter::beforeContent() {
  if (pendingBreaks_ > 0) {
    flushLine(false);
    if (!out_.empty()) {
      // The line feeds already written end the last line and the blank lines after it.
      std::size_t written = out_.size() - out_.find_last_not_of('\n') - 1;
      // With one line feed written and two pending, one blank line is added; inside a quote it
      // reads ">".
      for (std::size_t lines = written; lines < pendingBreaks_; ++lines) {
        std::string prefix = linePrefix(true);
        out_.append(trimmedEnd(prefix));
        out_.push_back('\n');
      }
    }
    pendingBreaks_ = 0;
    pendingSpace_ = false;
    return;
  }
  // A space owed at the start of a line or after another space is dropped.
  if (pendingSpace_ && !line_.empty() && !endsWithSpace(line_)) appendContent(" ");
  pendingSpace_ = false;
}

void PlainTextWriter::appendContent(std::string_view text) {
  line_.append(text);
  for (std::string& capture : captures_) {
    if (text == " " && (capture.empty() || endsWithSpace(capture))) continue;
    capture.append(text);
  }
}

std::string PlainTextWriter::linePrefix(bool forBlankLine) {
  std::string prefix;
  for (Prefix& part : prefixes_) {
    prefix.append(part.used || forBlankLine ? part.rest : part.first);
    // A blank line does not use up the first form, so a list marker waits for the item's first
    // real line.
    if (!forBlankLine) part.used = true;
  }
  return prefix;
}

void PlainTextWriter::flushLine(bool evenEmpty) {
  std::string_view content = trimmedEnd(line_);
  bool preformatted = lineIsPreformatted_;
  lineIsPreformatted_ = false;
  if (content.empty() && !evenEmpty) {
    line_.clear();
    return;
  }
  std::string prefix = linePrefix(false);
  if (content.empty()) {
    out_.append(trimmedEnd(prefix));
    out_.push_back('\n');
    line_.clear();
    return;
  }
  // Zero means no wrapping. A width of 20 with the prefix "> " leaves 18, and a prefix wider than
  // the line still leaves 1.
  std::size_t room =
      width_ == 0 || preformatted
          ? 0
          : std::max<std::size_t>(width_ - std::min(width_ - 1, displayWidth(prefix)), 1);
  while (!content.empty()) {
    std::string_view piece = content;
    if (room != 0 && displayWidth(content) > room) {
      // The last space that leaves the piece within the room, else the first space after it: a
      // word longer than the room stands alone on its line.
      std::size_t cut = std::string_view::npos;
      std::size_t width = 0;
      // With room 5, "ab cde fg" has spaces after 2 and 6 characters. The second is too far, so
      // the cut stays at the first and "ab" is written; "cde" and "fg" follow on lines of their
      // own.
      for (std::size_t at = 0; at < content.size(); ++at) {
        if ((static_cast<unsigned char>(content[at]) & 0xC0) != 0x80) ++width;
        if (content[at] == ' ') {
          if (width - 1 > room && cut != std::string_view::npos) break;
          cut = at;
          if (width - 1 > room) break;
        }
      }
      if (cut != std::string_view::npos) piece = content.substr(0, cut);
    }
    out_.append(prefix);
    appendReadable(out_, trimmedEnd(piece));
    out_.push_back('\n');
    content.remove_prefix(piece.size());
    while (!content.empty() && content.front() == ' ') content.remove_prefix(1);
    // Wrapped lines take the later form of the prefix, which indents them under a list item's
    // text.
    prefix = linePrefix(false);
  }
  line_.clear();
}

std::string PlainTextWriter::finish() {
  flushLine(false);
  // Leading line feeds go but leading spaces stay, as they may be the indentation of preformatted
  // text.
  std::size_t start = out_.find_first_not_of('\n');
  if (start == std::string::npos) return {};
  std::size_t end = out_.find_last_not_of(" \n");
  return out_.substr(start, end + 1 - start);
}

}  // namespace parvane
