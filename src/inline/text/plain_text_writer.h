#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace parvane {

// Builds plain text a line at a time: white space collapsed as a browser collapses it, block
// boundaries as line breaks or blank lines, prefixes for list items and quotes, and lines wrapped
// at a width counted in code points (0: never wrapped).
class PlainTextWriter {
 public:
  explicit PlainTextWriter(std::size_t width) : width_(width) {}

  // Text whose white space collapses, as in an element's content.
  void text(std::string_view text);
  // Text kept as written, its line feeds ending lines, as in a pre element.
  void preformatted(std::string_view text);
  // Collapsible white space, as between two table cells.
  void space() { pendingSpace_ = true; }
  // Ends the line, an empty one included, as a br element does.
  void lineBreak();
  // The next text starts a line of its own, after `blankLines` empty lines (the most asked for
  // since the last text counts); nothing is added at the start or the end of the text.
  void blockBoundary(std::size_t blankLines);
  // Lines start with `first` on the first line written from now on and `rest` on the others,
  // inside the prefixes already pushed, until popPrefix.
  void pushPrefix(std::string first, std::string rest);
  void popPrefix();

  // Text written between startCapture and endCapture, white space collapsed to single spaces,
  // as a link's text is compared with its address. Captures nest.
  void startCapture() { captures_.emplace_back(); }
  std::string endCapture();

  // The width in code points of the text, as the lines are wrapped.
  static std::size_t displayWidth(std::string_view text);

  // The text, without blank lines at its start or end.
  std::string finish();

 private:
  struct Prefix {
    std::string first;
    std::string rest;
    bool used = false;
  };

  // Writes what has to stand before new text on the line: the line breaks asked for, the space.
  void beforeContent();
  void appendContent(std::string_view text);
  // Writes the line, wrapped, with its prefixes; an empty line only when `evenEmpty`.
  void flushLine(bool evenEmpty);
  std::string linePrefix(bool forBlankLine);

  std::size_t width_;
  std::string out_;
  std::string line_;
  bool lineIsPreformatted_ = false;
  bool pendingSpace_ = false;
  std::size_t pendingBreaks_ = 0;
  std::vector<Prefix> prefixes_;
  std::vector<std::string> captures_;
};

}  // namespace parvane
