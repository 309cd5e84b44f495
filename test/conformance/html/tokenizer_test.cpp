// The html5lib tokenizer suites, run through our input preprocessing and tokenizer. Cases whose
// input holds a lone surrogate do not fit a UTF-8 input and are skipped; parse errors are not
// reported by the tokenizer, so only the tokens are compared.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "../common/json.h"
#include "common/test_data.h"
#include "html/tokenizer/tokenizer.h"
#include "suite_files.h"

namespace parvane::html5lib {
namespace {

std::string tokenizerDir() {
  return test_data::path("conformance/html5lib/tokenizer");
}

// Returns false for a name not in the table and leaves `state` untouched.
bool stateNamed(const std::string& name, TokenizerState& state) {
  static const std::pair<const char*, TokenizerState> kStates[] = {
      {"Data state", TokenizerState::Data},
      {"PLAINTEXT state", TokenizerState::Plaintext},
      {"RCDATA state", TokenizerState::Rcdata},
      {"RAWTEXT state", TokenizerState::Rawtext},
      {"Script data state", TokenizerState::ScriptData},
      {"CDATA section state", TokenizerState::CdataSection},
  };
  for (const auto& [text, value] : kStates) {
    if (name == text) {
      state = value;
      return true;
    }
  }
  return false;
}

// Turns the "\uHHHH" sequences of a doubleEscaped case into characters.
std::string unescape(const std::string& text, bool& hasLoneSurrogate) {
  std::string json = "\"";
  for (char c : text) {
    if (c == '"') {
      json += "\\\"";
    } else if (c == '\\') {
      json += '\\';
    } else {
      json += c;
    }
  }
  json += '"';
  std::optional<json::Value> value = json::parse(json, nullptr, json::LoneSurrogates::Keep);
  if (!value) return text;
  hasLoneSurrogate = hasLoneSurrogate || json::hasLoneSurrogate(value->asString());
  return value->asString();
}

// One token per line, adjacent character tokens merged; attributes sorted by name.
class TokenLog {
 public:
  void characters(const std::string& text) {
    // Tests for a prefix, so a comment whose text contains "Character|" is not mistaken for
    // character data. Merging makes the result independent of how the tokenizer splits a run of
    // text.
    if (!lines_.empty() && lines_.back().rfind("Character|", 0) == 0) {
      lines_.back() += text;
    } else {
      lines_.push_back("Character|" + text);
    }
  }
  void add(std::string line) { lines_.push_back(std::move(line)); }
  std::string text() const {
    std::string out;
    for (const std::string& line : lines_) out += line + "\n";
    return out;
  }

 private:
  std::vector<std::string> lines_;
};

// Keeps a missing value apart from an empty one: null becomes "(null)", the marker actualTokens
// writes for a missing doctype part, while "" stays empty. Surrogates are looked for both before
// and after unescaping.
std::string nullable(const json::Value& value, bool doubleEscaped, bool& lone) {
  if (value.isNull()) return "(null)";
  lone = lone || json::hasLoneSurrogate(value.asString());
  return doubleEscaped ? unescape(value.asString(), lone) : value.asString();
}

// Writes the suite's token arrays in the same line format as actualTokens, so that the two can be
// compared as text. A change to the format of one must be made in the other.
std::string expectedTokens(const json::Value& output, bool doubleEscaped, bool& lone) {
  TokenLog log;
  for (const json::Value& token : output.asArray()) {
    const json::Array& fields = token.asArray();
    const std::string& type = fields[0].asString();
    auto text = [&](std::size_t i) { return nullable(fields[i], doubleEscaped, lone); };
    if (type == "Character") {
      log.characters(text(1));
    } else if (type == "Comment") {
      log.add("Comment|" + text(1));
    } else if (type == "EndTag") {
      log.add("EndTag|" + text(1));
    } else if (type == "DOCTYPE") {
      // The fifth field is true for a correct doctype, the opposite sense of the tokenizer's
      // forceQuirks.
      log.add("DOCTYPE|" + text(1) + "|" + text(2) + "|" + text(3) + "|" +
              (fields[4].asBool() ? "correct" : "quirks"));
    } else if (type == "StartTag") {
      std::vector<std::string> attributes;
      for (const auto& [name, value] : fields[2].asObject()) {
        bool ignored = false;
        attributes.push_back((doubleEscaped ? unescape(name, ignored) : name) + "=" +
                             (doubleEscaped ? unescape(value.asString(), lone) : value.asString()));
      }
      // Both sides sort, so attribute order does not count: b=2 before a=1 on a p tag still gives
      // "StartTag|p|a=1|b=2".
      std::sort(attributes.begin(), attributes.end());
      std::string line = "StartTag|" + text(1);
      for (const std::string& attribute : attributes) line += "|" + attribute;
      // The self-closing flag is an optional fourth field; without it the tag is not self-closing.
      if (fields.size() > 3 && fields[3].asBool()) line += "|/";
      log.add(line);
    }
  }
  return log.text();
}

// Runs the input from the given state to the end and logs each token. The state and last start tag
// must be set before the first token is read.
std::string actualTokens(const std::string& input, TokenizerState state,
                         const std::string& lastStartTag) {
  std::string storage;
  Tokenizer tokenizer(preprocessInput(input, storage));
  tokenizer.setState(state);
  // In RCDATA, RAWTEXT and script data, an end tag is recognized only if its name matches the last
  // start tag. A test that starts in such a state has read no start tag, so the name is supplied
  // here.
  tokenizer.setLastStartTag(lastStartTag);
  TokenLog log;
  while (true) {
    Token token = tokenizer.next();
    switch (token.type) {
      case TokenType::Characters:
        log.characters(std::string(token.text));
        break;
      case TokenType::Comment:
        log.add("Comment|" + std::string(token.text));
        break;
      case TokenType::EndTag:
        log.add("EndTag|" + token.tag->name);
        break;
      case TokenType::StartTag: {
        std::vector<std::string> attributes;
        for (const TokenAttribute& attribute : token.tag->attributes()) {
          attributes.push_back(attribute.name + "=" + std::string(attribute.valueView()));
        }
        std::sort(attributes.begin(), attributes.end());
        std::string line = "StartTag|" + token.tag->name;
        for (const std::string& attribute : attributes) line += "|" + attribute;
        if (token.tag->selfClosing) line += "|/";
        log.add(line);
        break;
      }
      case TokenType::Doctype: {
        const DoctypeToken& d = *token.doctype;
        log.add("DOCTYPE|" + (d.hasName ? d.name : "(null)") + "|" +
                (d.hasPublicId ? d.publicId : "(null)") + "|" +
                (d.hasSystemId ? d.systemId : "(null)") + "|" +
                (d.forceQuirks ? "quirks" : "correct"));
        break;
      }
      case TokenType::EndOfFile:
        // The only way out of the loop. The end of the file adds no line to the log.
        return log.text();
    }
  }
}

class Tokenizer5lib : public ::testing::TestWithParam<std::string> {};

// Runs one suite file. Each case is run once for every initial state it names, and a mismatch is
// reported without stopping the remaining cases.
TEST_P(Tokenizer5lib, ProducesExpectedTokens) {
  std::ifstream in(GetParam(), std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  std::string error;
  // Lone surrogates are kept so that a case holding one can be recognized and skipped on its own.
  std::optional<json::Value> root = json::parse(buffer.str(), &error, json::LoneSurrogates::Keep);
  ASSERT_TRUE(root) << error;
  // xmlViolation.test holds only "xmlViolationTests", for tokenizers that coerce to XML.
  const json::Value* tests = root->find("tests");
  if (tests == nullptr) GTEST_SKIP() << "no HTML tokenizer cases";
  std::size_t run = 0;
  for (const json::Value& test : tests->asArray()) {
    const json::Value* doubleEscapedFlag = test.find("doubleEscaped");
    bool doubleEscaped = doubleEscapedFlag != nullptr && doubleEscapedFlag->asBool();
    const std::string& inputText = test.find("input")->asString();
    bool lone = json::hasLoneSurrogate(inputText);
    std::string input = doubleEscaped ? unescape(inputText, lone) : inputText;
    // Built before the skip below because a lone surrogate in the expected tokens also raises the
    // flag.
    std::string expected = expectedTokens(*test.find("output"), doubleEscaped, lone);
    if (lone) continue;
    // A case that names no initial states runs in the data state alone.
    std::vector<std::string> states = {"Data state"};
    if (const json::Value* initial = test.find("initialStates")) {
      states.clear();
      for (const json::Value& state : initial->asArray()) states.push_back(state.asString());
    }
    std::string lastStartTag;
    if (const json::Value* last = test.find("lastStartTag")) lastStartTag = last->asString();
    for (const std::string& stateName : states) {
      TokenizerState state;
      // An unknown state name ends the test for this file, before the unset `state` could be used.
      ASSERT_TRUE(stateNamed(stateName, state)) << stateName;
      // Counts runs, not cases: a case with two initial states adds 2.
      ++run;
      EXPECT_EQ(actualTokens(input, state, lastStartTag), expected)
          << test.find("description")->asString() << " [" << stateName << "]";
    }
  }
  RecordProperty("cases", static_cast<int>(run));
}

// Reports missing data as a skip, and fails when the folder is there but holds no ".test" files.
TEST(Tokenizer5libFiles, HasFiles) {
  PARVANE_SKIP_WITHOUT_TEST_DATA("conformance/html5lib/tokenizer");
  EXPECT_FALSE(suiteFiles(tokenizerDir(), ".test").empty());
}

// Without the data there are no files and so no instances, which GoogleTest would otherwise report
// as a failure.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(Tokenizer5lib);
INSTANTIATE_TEST_SUITE_P(Html5lib, Tokenizer5lib,
                         ::testing::ValuesIn(suiteFiles(tokenizerDir(), ".test")),
                         suiteFileTestName);

}  // namespace
}  // namespace parvane::html5lib
