#include "inline/code_blocks/code_block_placeholders.h"

#include <sys/random.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <random>

#include "base/ascii_case.h"

namespace parvane {
namespace {

// No named character reference starts with "pv", so a placeholder after a bare `&` is no
// reference either; and "pvcb" has no prefix that is also its suffix, so the text around a
// placeholder cannot form a false match with its start.
constexpr std::string_view kPrefixBase = "pvcb";
// Random letters after the base: 26^8 choices, so that no input can be written to hold the
// prefix, not even as text that only the output spells (a character reference, a var()).
constexpr std::size_t kRandomLetters = 8;

// Case is ignored since the HTML parser lowers the case of tag and attribute names. The prefix
// is a dozen bytes long, so the search is linear in the text.
bool containsIgnoringAsciiCase(std::string_view text, std::string_view needle) {
  auto found = std::search(text.begin(), text.end(), needle.begin(), needle.end(),
                           [](char a, char b) { return toAsciiLower(a) == b; });
  return found != text.end();
}

// getentropy rather than std::random_device, which in libstdc++ 12 calls arc4random: that needs
// glibc 2.36 where libstdc++ is linked in, as in the prebuilt add-on. Should the system refuse,
// the clock still makes each thread's letters differ from run to run.
std::uint64_t randomSeed() {
  std::uint64_t seed = 0;
  if (::getentropy(&seed, sizeof seed) != 0) {
    seed = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  }
  return seed;
}

std::string randomPrefix() {
  thread_local std::mt19937_64 generator{randomSeed()};
  std::uniform_int_distribution<int> letter(0, 25);
  std::string prefix(kPrefixBase);
  for (std::size_t i = 0; i < kRandomLetters; ++i) {
    prefix.push_back(static_cast<char>('a' + letter(generator)));
  }
  return prefix;
}

// Drawn again in the rare case an input holds it: each draw is one pass over the inputs.
std::string uniquePrefix(std::span<const std::string_view> inputs) {
  for (;;) {
    std::string prefix = randomPrefix();
    if (std::none_of(inputs.begin(), inputs.end(), [&](std::string_view input) {
          return containsIgnoringAsciiCase(input, prefix);
        })) {
      return prefix;
    }
  }
}

bool isAsciiDigit(char c) {
  return c >= '0' && c <= '9';
}

// The length of `what` at `position` of `text`, or 0 when it is not there.
std::size_t matchAt(std::string_view text, std::size_t position, std::string_view what) {
  return text.substr(position).starts_with(what) ? what.size() : 0;
}

// The end of a `:0` declaration value after a Declaration placeholder's token, as the
// style attribute writer spaces it (`: 0`, `:0`) and with the `!important` that kept rules may
// gain; its `;` separator goes with it. `tokenEnd` when the text does not follow.
std::size_t declarationEnd(std::string_view text, std::size_t tokenEnd) {
  std::size_t at = tokenEnd;
  auto skipSpaces = [&] {
    while (at < text.size() && isAsciiWhitespace(text[at])) ++at;
  };
  if (!matchAt(text, at, ":")) return tokenEnd;
  ++at;
  skipSpaces();
  if (!matchAt(text, at, "0")) return tokenEnd;
  ++at;
  std::size_t beforeImportant = at;
  skipSpaces();
  if (std::size_t important = matchAt(text, at, "!important")) {
    at += important;
  } else {
    at = beforeImportant;
  }
  skipSpaces();
  if (matchAt(text, at, ";")) ++at;
  return at;
}

}  // namespace

PlaceholderTable::PlaceholderTable(std::span<const CodeBlockDelimiters> delimiters,
                                   std::span<const std::string_view> inputs)
    : delimiters_(delimiters.begin(), delimiters.end()),
      endSearches_(delimiters.size()),
      prefix_(uniquePrefix(inputs)) {
  std::stable_sort(delimiters_.begin(), delimiters_.end(),
                   [](const auto& a, const auto& b) { return a.start.size() > b.start.size(); });
  for (const CodeBlockDelimiters& delimiter : delimiters_) {
    startBytes_.set(static_cast<unsigned char>(delimiter.start.front()));
  }
}

std::size_t PlaceholderTable::blockLengthAt(std::string_view text, std::size_t position) {
  if (!startBytes_.test(static_cast<unsigned char>(text[position]))) return 0;
  for (std::size_t i = 0; i < delimiters_.size(); ++i) {
    const CodeBlockDelimiters& delimiter = delimiters_[i];
    if (!matchAt(text, position, delimiter.start)) continue;
    std::size_t end = findEnd(i, text, position + delimiter.start.size());
    if (end != std::string_view::npos) return end + delimiter.end.size() - position;
  }
  return 0;
}

std::size_t PlaceholderTable::findEnd(std::size_t delimiter, std::string_view text,
                                      std::size_t from) {
  constexpr std::size_t npos = std::string_view::npos;
  // A start without an end would otherwise send every later start on the same search to the end
  // of the text. The last search answers when it began at or before `from` in the same text and
  // found nothing, or found an end at or after `from`: no end starts between.
  EndSearch& last = endSearches_[delimiter];
  const char* textEnd = text.data() + text.size();
  std::size_t remaining = text.size() - from;
  if (last.textEnd == textEnd && remaining <= last.fromRemaining &&
      (last.foundRemaining == npos || last.foundRemaining <= remaining)) {
    return last.foundRemaining == npos ? npos : text.size() - last.foundRemaining;
  }
  std::size_t end = text.find(delimiters_[delimiter].end, from);
  last = EndSearch{textEnd, remaining, end == npos ? npos : text.size() - end};
  return end;
}

bool PlaceholderTable::occursIn(std::string_view text) const {
  return containsIgnoringAsciiCase(text, prefix_);
}

void PlaceholderTable::write(std::string_view block, PlaceholderForm form, std::string& out) {
  std::size_t index = blocks_.size();
  if (form == PlaceholderForm::Token) {
    auto [entry, added] = tokenIndex_.try_emplace(block, index);
    index = entry->second;
    if (added) blocks_.push_back({block, form});
  } else {
    blocks_.push_back({block, form});
  }
  std::string token = prefix_ + std::to_string(index) + 'z';
  switch (form) {
    case PlaceholderForm::HtmlComment:
      out.append("<!--").append(token).append("-->");
      break;
    case PlaceholderForm::CssComment:
      out.append("/*").append(token).append("*/");
      break;
    case PlaceholderForm::Declaration:
      out.append(token).append(":0;");
      break;
    case PlaceholderForm::Token:
    case PlaceholderForm::NameToken:
    case PlaceholderForm::BareAttribute:
      out.append(token);
      break;
  }
}

std::optional<std::string> PlaceholderTable::restore(std::string_view output,
                                                     std::size_t limit) const {
  std::string restored;
  restored.reserve(std::min(output.size(), limit));
  std::size_t copied = 0;
  for (std::size_t found = output.find(prefix_); found != std::string_view::npos;
       found = output.find(prefix_, copied)) {
    restored.append(output.substr(copied, found - copied));
    copied = restoreOne(output, found, restored);
    if (restored.size() > limit) return std::nullopt;
  }
  restored.append(output.substr(copied));
  if (restored.size() > limit) return std::nullopt;
  return restored;
}

// Appends the block whose placeholder token starts at `tokenStart`, taking the placeholder's
// surroundings with it, and returns where the copying goes on.
std::size_t PlaceholderTable::restoreOne(std::string_view output, std::size_t tokenStart,
                                         std::string& out) const {
  std::size_t digits = tokenStart + prefix_.size();
  std::size_t digitsEnd = digits;
  while (digitsEnd < output.size() && isAsciiDigit(output[digitsEnd])) ++digitsEnd;
  std::size_t index = blocks_.size();
  if (digitsEnd > digits && digitsEnd - digits < 10 && matchAt(output, digitsEnd, "z")) {
    index = std::stoul(std::string(output.substr(digits, digitsEnd - digits)));
  }
  if (index >= blocks_.size()) {
    out.append(prefix_);
    return digits;
  }
  const Block& block = blocks_[index];
  std::size_t end = digitsEnd + 1;
  auto unwrap = [&](std::string_view opening, std::string_view closing) {
    if (out.ends_with(opening) && matchAt(output, end, closing)) {
      out.resize(out.size() - opening.size());
      end += closing.size();
    }
  };
  switch (block.form) {
    case PlaceholderForm::HtmlComment:
      unwrap("<!--", "-->");
      break;
    case PlaceholderForm::CssComment:
      unwrap("/*", "*/");
      break;
    case PlaceholderForm::Declaration:
      end = declarationEnd(output, end);
      break;
    case PlaceholderForm::BareAttribute:
      end += matchAt(output, end, "=\"\"");
      break;
    case PlaceholderForm::Token:
    case PlaceholderForm::NameToken:
      break;
  }
  out.append(block.text);
  return end;
}

}  // namespace parvane
