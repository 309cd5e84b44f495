#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "parvane/code_blocks.h"
#include "parvane/loader.h"
#include "parvane/url.h"

namespace parvane {

class LoadedStylesheetCache;

// What to do with a style attribute that does not parse, on an element that receives declarations.
enum class InvalidStyleAttributes {
  Error,  // fail the call
  Keep,   // write the inlined declarations and then the attribute's text as it was
};
// Nodes any document may have whatever its length, so that short inputs are never refused.
inline constexpr std::size_t kTreeNodeAllowance = 4096;
// Output any call may write whatever its inputs' length, so that short inputs are never refused.
inline constexpr std::size_t kOutputAllowance = 16 << 20;

// The configuration of an Inliner. Built once and not changed afterwards.
struct InlinerOptions {
  bool inlineStyleTags = true;
  bool keepStyleTags = false;
  bool keepLinkTags = false;
  bool keepAtRules = false;
  // With keepAtRules, keep only the block at-rules of these names ("media", "font-face"), each
  // also with a vendor prefix ("keyframes" keeps "-webkit-keyframes"); none: all of them.
  std::vector<std::string> keptAtRuleNames;
  // With keepAtRules: the declarations of the style rules inside kept conditional rules, and the
  // inlined ones they meet on an element, are written !important where the reader's cascade
  // needs it to give what the source's gave whenever the conditions hold.
  bool preserveCascade = false;
  bool minifyCss = false;
  std::optional<Url> baseUrl;
  bool loadRemoteStylesheets = true;
  std::shared_ptr<LoadedStylesheetCache> cache;
  std::optional<std::string> extraCss;
  std::size_t preallocateNodeCapacity = 32;
  // The document tree may hold kTreeNodeAllowance nodes plus this many per input byte; a
  // document that needs more fails instead of exhausting memory. 0 means no limit. Real
  // documents stay far below one node per byte; misnested formatting elements, which the parser
  // recreates in every later block, can make a tree quadratic in its input.
  std::size_t maxTreeNodesPerInputByte = 8;
  // The output may hold kOutputAllowance bytes plus this many per byte of the inputs (the HTML,
  // the fragment's CSS, extraCss and the linked stylesheets); a call whose output would be longer
  // fails instead of exhausting memory. 0 means no limit. A real e-mail's output is at most a few
  // times its input; var() resolution, nested rules, kept rules and code blocks written into many
  // elements can multiply a small input many thousand times.
  std::size_t maxOutputBytesPerInputByte = 256;
  std::shared_ptr<const StylesheetLoader> loader = defaultStylesheetLoader();
  LoadLimits loadLimits;
  // Where linked stylesheets may be read from: files beneath a folder, URLs of listed origins.
  LoadConfinement loadConfinement;
  InvalidStyleAttributes invalidStyleAttributes = InvalidStyleAttributes::Error;
  // Keep the rules only a reader's browser can match (:hover, ::before, ...) in the <style>
  // element that opens the head, beside the kept at-rules; with importantUninlinable their
  // declarations are marked !important there.
  bool keepUninlinable = false;
  bool importantUninlinable = false;
  // Keep the @import rules at the start of that <style> element.
  bool keepImports = false;
  // Write before each winning declaration the earlier declarations of its name in the same
  // rule ("background: #333; background: linear-gradient(...)"), for clients that reject it.
  bool keepFallbacks = false;
  // Inline nested style rules (CSS Nesting, "&" included) as the rules they stand for.
  bool resolveNesting = false;
  // Template code blocks passed through unchanged, wherever they stand; none by default. With
  // any, attributes are written in source order as with keepAttributeOrder.
  std::vector<CodeBlockDelimiters> codeBlocks;
  // Write each element's attributes in source order, the class attribute where it stood, rather
  // than the class first; a new style attribute comes after the others.
  bool keepAttributeOrder = false;
  // Writes width, height, bgcolor, align and valign attributes from the inlined styles.
  bool applyAttributes = false;
  // Resolves var() in the inlined values and leaves the custom properties out.
  bool resolveCssVariables = false;
  // The element a fragment is parsed in, as the context element of the HTML fragment parsing
  // algorithm: an HTML element's local name in lowercase. "tbody" keeps table rows, "select"
  // options, "template" any partial. Absent: a nameless element, parsed as a body's content is.
  std::optional<std::string> fragmentContext;
  // Properties whose declarations in the CSS rules are never written into style attributes (nor
  // into the attributes of applyAttributes); a style attribute keeps what it already says.
  // Matched ASCII case-insensitively, custom properties as written.
  std::vector<std::string> excludedProperties;
  // Drops, before the cascade, the declarations of known properties whose values a browser
  // would reject, in the stylesheets and in the style attributes that receive declarations, so
  // that the valid declaration an invalid one would have beaten wins.
  bool validateValues = false;
  // Write XHTML that an XML parser reads: "<br />", namespaces declared, numeric references,
  // CDATA sections in style and script elements where their text needs them.
  bool xmlMode = false;
  // Write only ASCII: other characters as character references, in style elements as CSS escapes.
  bool asciiOutput = false;
  // Write each ::before and ::after whose content is text as a <span> holding the text and the
  // pseudo-element's other declarations, first or last in its element. A rule whose content is
  // not text (counters, attr(), images) is left as it is.
  bool inlinePseudoElements = false;

  // The stateless loader that reads files and fetches http/https URLs.
  static std::shared_ptr<const StylesheetLoader> defaultStylesheetLoader();
};

}  // namespace parvane
