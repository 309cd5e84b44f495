/*
 * Restores the mixed-case names that SVG expects and splits the namespaced attributes of foreign
 * content into prefix, local name and namespace. The two SVG functions share one binary search
 * over constant sorted tables and hand back an unknown name unchanged. The foreign attribute
 * function compares against a short fixed set instead and reports a miss through its result. The
 * element creation code runs the SVG attribute step first and the foreign step on its result,
 * which works because no table key contains a colon. Nothing here allocates, so results are views
 * of static text or of the caller's own name.
 */
#include "html/tree/tree_builder_foreign_names.h"

#include <algorithm>
#include <iterator>

namespace parvane {

namespace {

struct NameAdjustment {
  // Search key, compared byte for byte, so it has to be entirely lowercase and unique within its
  // table.
  std::string_view lowercase;
  std::string_view adjusted;
};

// Both tables are sorted by their lowercase name.
constexpr NameAdjustment kSvgTagNames[] = {
    {"altglyph", "altGlyph"},
    {"altglyphdef", "altGlyphDef"},
    {"altglyphitem", "altGlyphItem"},
    {"animatecolor", "animateColor"},
    {"animatemotion", "animateMotion"},
    {"animatetransform", "animateTransform"},
    {"clippath", "clipPath"},
    {"feblend", "feBlend"},
    {"fecolormatrix", "feColorMatrix"},
    {"fecomponenttransfer", "feComponentTransfer"},
    {"fecomposite", "feComposite"},
    {"feconvolvematrix", "feConvolveMatrix"},
    {"fediffuselighting", "feDiffuseLighting"},
    {"fedisplacementmap", "feDisplacementMap"},
    {"fedistantlight", "feDistantLight"},
    {"fedropshadow", "feDropShadow"},
    {"feflood", "feFlood"},
    {"fefunca", "feFuncA"},
    {"fefuncb", "feFuncB"},
    {"fefuncg", "feFuncG"},
    {"fefuncr", "feFuncR"},
    {"fegaussianblur", "feGaussianBlur"},
    {"feimage", "feImage"},
    {"femerge", "feMerge"},
    {"femergenode", "feMergeNode"},
    {"femorphology", "feMorphology"},
    {"feoffset", "feOffset"},
    {"fepointlight", "fePointLight"},
    {"fespecularlighting", "feSpecularLighting"},
    {"fespotlight", "feSpotLight"},
    {"fetile", "feTile"},
    {"feturbulence", "feTurbulence"},
    {"foreignobject", "foreignObject"},
    {"glyphref", "glyphRef"},
    {"lineargradient", "linearGradient"},
    {"radialgradient", "radialGradient"},
    {"textpath", "textPath"},
};

// Kept apart from the tag names because the sets differ: "clippath" becomes "clipPath" as a tag
// but has no entry here, so as an attribute it stays lowercase. A new entry has to go in at its
// sorted position, or the binary search can miss it and others.
constexpr NameAdjustment kSvgAttributeNames[] = {
    {"attributename", "attributeName"},
    {"attributetype", "attributeType"},
    {"basefrequency", "baseFrequency"},
    {"baseprofile", "baseProfile"},
    {"calcmode", "calcMode"},
    {"clippathunits", "clipPathUnits"},
    {"diffuseconstant", "diffuseConstant"},
    {"edgemode", "edgeMode"},
    {"filterunits", "filterUnits"},
    {"glyphref", "glyphRef"},
    {"gradienttransform", "gradientTransform"},
    {"gradientunits", "gradientUnits"},
    {"kernelmatrix", "kernelMatrix"},
    {"kernelunitlength", "kernelUnitLength"},
    {"keypoints", "keyPoints"},
    {"keysplines", "keySplines"},
    {"keytimes", "keyTimes"},
    {"lengthadjust", "lengthAdjust"},
    {"limitingconeangle", "limitingConeAngle"},
    {"markerheight", "markerHeight"},
    {"markerunits", "markerUnits"},
    {"markerwidth", "markerWidth"},
    {"maskcontentunits", "maskContentUnits"},
    {"maskunits", "maskUnits"},
    {"numoctaves", "numOctaves"},
    {"pathlength", "pathLength"},
    {"patterncontentunits", "patternContentUnits"},
    {"patterntransform", "patternTransform"},
    {"patternunits", "patternUnits"},
    {"pointsatx", "pointsAtX"},
    {"pointsaty", "pointsAtY"},
    {"pointsatz", "pointsAtZ"},
    {"preservealpha", "preserveAlpha"},
    {"preserveaspectratio", "preserveAspectRatio"},
    {"primitiveunits", "primitiveUnits"},
    {"refx", "refX"},
    {"refy", "refY"},
    {"repeatcount", "repeatCount"},
    {"repeatdur", "repeatDur"},
    {"requiredextensions", "requiredExtensions"},
    {"requiredfeatures", "requiredFeatures"},
    {"specularconstant", "specularConstant"},
    {"specularexponent", "specularExponent"},
    {"spreadmethod", "spreadMethod"},
    {"startoffset", "startOffset"},
    {"stddeviation", "stdDeviation"},
    {"stitchtiles", "stitchTiles"},
    {"surfacescale", "surfaceScale"},
    {"systemlanguage", "systemLanguage"},
    {"tablevalues", "tableValues"},
    {"targetx", "targetX"},
    {"targety", "targetY"},
    {"textlength", "textLength"},
    {"viewbox", "viewBox"},
    {"viewtarget", "viewTarget"},
    {"xchannelselector", "xChannelSelector"},
    {"ychannelselector", "yChannelSelector"},
    {"zoomandpan", "zoomAndPan"},
};

// Finds the first entry whose key is not less than the name, then checks that it really matches.
// "circle" lands on "clippath", differs from it, and comes back as it was. N is deduced from the
// array, so each table brings its own bounds.
template <std::size_t N>
std::string_view lookup(const NameAdjustment (&table)[N], std::string_view name) {
  const NameAdjustment* found = std::lower_bound(
      std::begin(table), std::end(table), name,
      [](const NameAdjustment& entry, std::string_view n) { return entry.lowercase < n; });
  // The end test comes first because a name sorting after the last key leaves nothing to
  // dereference. On a miss the result views the caller's characters and lives only as long as they
  // do.
  return found != std::end(table) && found->lowercase == name ? found->adjusted : name;
}

}  // namespace

// Expects a lowercased name: "ClipPath" matches no key and would be returned with its capital C.
std::string_view adjustSvgTagName(std::string_view name) {
  return lookup(kSvgTagNames, name);
}

std::string_view adjustSvgAttributeName(std::string_view name) {
  return lookup(kSvgAttributeNames, name);
}

// On success `out.local` is a view into `name`, so the name's storage must outlive its use. On
// failure `out` is left untouched, and the caller keeps the whole name with no namespace.
bool adjustForeignAttributeName(std::string_view name, ForeignAttributeName& out) {
  // The set of local names is closed: "xlink:href" yields "href", while "xlink:foo" returns false
  // and keeps its colon as part of a plain name.
  if (name.starts_with("xlink:")) {
    std::string_view local = name.substr(6);
    if (local == "actuate" || local == "arcrole" || local == "href" || local == "role" ||
        local == "show" || local == "title" || local == "type") {
      out = {atoms::xlink, local, ns::xlink};
      return true;
    }
    return false;
  }
  // Dropping the four characters of "xml:" leaves "lang" or "space". Another name such as
  // "xml:base" falls through to the final false.
  if (name == "xml:lang" || name == "xml:space") {
    out = {atoms::xml, name.substr(4), ns::xml};
    return true;
  }
  // The bare declaration has no prefix, so the whole word serves as its local name.
  if (name == "xmlns") {
    out = {Atom(), name, ns::xmlns};
    return true;
  }
  // Here "xmlns" is the prefix and the remaining "xlink" the local name; declarations of other
  // prefixes are not adjusted.
  if (name == "xmlns:xlink") {
    out = {atoms::xmlns, name.substr(6), ns::xmlns};
    return true;
  }
  return false;
}

}  // namespace parvane
