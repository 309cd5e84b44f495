/*
 * Checks or repairs UTF-8 by stepping from sequence to sequence, each step as long as
 * utf8SequenceAt reports.
 */
#include "base/utf8_text.h"

namespace parvane {

bool isValidUtf8(std::string_view bytes) {
  for (std::size_t at = 0; at < bytes.size();) {
    at = nextNonAscii(bytes, at);
    if (at == bytes.size()) break;
    Utf8Sequence sequence = utf8SequenceAt(bytes, at);
    if (!sequence.valid) return false;
    at += sequence.length;
  }
  return true;
}

std::string utf8Lossy(std::string bytes) {
  std::size_t at = 0;
  while (at < bytes.size()) {
    Utf8Sequence sequence = utf8SequenceAt(bytes, at);
    if (!sequence.valid) break;
    at += sequence.length;
  }
  // Well-formed or empty input is moved out, not copied.
  if (at == bytes.size()) return bytes;
  std::string text(bytes, 0, at);
  // A lone bad byte grows to three, so 8 spare bytes cover four of them.
  text.reserve(bytes.size() + 8);
  while (at < bytes.size()) {
    Utf8Sequence sequence = utf8SequenceAt(bytes, at);
    if (sequence.valid) {
      text.append(bytes, at, sequence.length);
    } else {
      // For E2 82 7A the length is 2: one replacement, then 7A is read afresh.
      text.append("\xEF\xBF\xBD");
    }
    at += sequence.length;
  }
  return text;
}

}  // namespace parvane
