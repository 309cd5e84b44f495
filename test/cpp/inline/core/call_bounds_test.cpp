// The bounds of one call: the output limit, and a stop requested while the call computes.
#include <gtest/gtest.h>

#include <memory>
#include <stop_token>
#include <string>

#include "parvane/loader.h"
#include "parvane/parvane.h"

namespace parvane {
namespace {

// `count` custom properties, each referencing the one before twice: the last one's value
// doubles with every step.
std::string doublingProperties(int count) {
  std::string css = ":root{--v0:x;";
  for (int i = 1; i <= count; ++i) {
    std::string previous = "var(--v" + std::to_string(i - 1) + ")";
    css += "--v" + std::to_string(i) + ":" + previous + " " + previous + ";";
  }
  return css + "}";
}

std::string repeat(std::string_view unit, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += unit;
  return text;
}

InlinerError::Kind failureKind(const Result<std::string>& result) {
  EXPECT_FALSE(result.ok());
  return result.ok() ? InlinerError::Kind::Io : result.error().kind();
}

// Each shape writes a small input into many elements many times over.
TEST(OutputLimit, AmplifyingInputsFailWithTheLimitInTheMessage) {
  struct Case {
    const char* name;
    std::string html;
    InlinerOptions options;
  };
  InlinerOptions variables;
  variables.resolveCssVariables = true;
  InlinerOptions blocks;
  blocks.codeBlocks = codeBlockPreset("handlebars").value();
  Case cases[] = {
      {"var() doubling in every element",
       "<style>" + doublingProperties(12) + "p{color:var(--v12)}</style>" +
           repeat("<p>x</p>", 5000),
       variables},
      {"one code block in a rule for every element",
       "<style>p{color:{{" + std::string(20000, 'x') + "}}}</style>" + repeat("<p>x</p>", 1500),
       blocks},
  };
  for (Case& c : cases) {
    Result<std::string> result = Inliner(c.options).inlineDocument(c.html);
    ASSERT_EQ(failureKind(result), InlinerError::Kind::OutputTooLarge) << c.name;
    EXPECT_EQ(result.error().display(),
              "Output exceeds " + std::to_string(kOutputAllowance + 256 * c.html.size()) +
                  " bytes (the limit for inputs of " + std::to_string(c.html.size()) + " bytes)")
        << c.name;
    // 0 lifts the limit.
    c.options.maxOutputBytesPerInputByte = 0;
    EXPECT_TRUE(Inliner(c.options).inlineDocument(c.html)) << c.name;
  }
}

// A call within its limit writes what it writes without one.
TEST(OutputLimit, ACallWithinItsLimitIsUnchanged) {
  InlinerOptions options;
  options.maxOutputBytesPerInputByte = 1;
  options.extraCss = "p{margin:0;padding:0;color:red}";
  Result<std::string> small = Inliner(options).inlineDocument("<p>x</p>");
  ASSERT_TRUE(small) << small.error().display();
  InlinerOptions unlimited = options;
  unlimited.maxOutputBytesPerInputByte = 0;
  EXPECT_EQ(small.value(), Inliner(unlimited).inlineDocument("<p>x</p>").value());
}

// Stops the call from within: the load ends the gathering, the computing comes after it.
class StoppingLoader final : public StylesheetLoader {
 public:
  explicit StoppingLoader(std::stop_source stop) : stop_(std::move(stop)) {}
  Result<std::string> load(std::string_view, const LoadContext&) const override {
    stop_.request_stop();
    return std::string("p{color:red}");
  }

 private:
  std::stop_source stop_;
};

TEST(Stop, ARequestedStopEndsTheComputingWithAnError) {
  const std::string html = "<link rel=stylesheet href=a.css>" + repeat("<p>{{x}}</p>", 5000);
  for (bool withBlocks : {false, true}) {
    std::stop_source stop;
    InlinerOptions options;
    options.loader = std::make_shared<StoppingLoader>(stop);
    if (withBlocks) options.codeBlocks = codeBlockPreset("handlebars").value();
    Result<std::string> result =
        Inliner(std::move(options)).inlineDocument(html, {.stop = stop.get_token()});
    ASSERT_FALSE(result) << withBlocks;
    EXPECT_EQ(result.error().display(), "Inline call stopped") << withBlocks;
  }
}

}  // namespace
}  // namespace parvane
