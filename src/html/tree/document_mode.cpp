/*
 * Sorts a DOCTYPE token into quirks, limited-quirks or no-quirks mode by comparing its name, its
 * force-quirks flag and its two identifiers with fixed strings. Both identifiers are lowercased
 * first, so the strings they are compared with must be written in lowercase. The tests run from
 * quirks to limited quirks and the first match returns, so a later test can rely on the earlier
 * ones having failed.
 */
#include "html/tree/document_mode.h"

#include <string_view>

namespace parvane {

namespace {

// Matched as prefixes, so what follows the last slashes is ignored: "-//W3C//DTD HTML 3.2//EN" is
// lowercased and then starts with "-//w3c//dtd html 3.2//". The order of entries has no effect, as
// a hit on one of them gives the same mode.
constexpr std::string_view kQuirkyPublicIdPrefixes[] = {
    "+//silmaril//dtd html pro v0r11 19970101//",
    "-//as//dtd html 3.0 aswedit + extensions//",
    "-//advasoft ltd//dtd html 3.0 aswedit + extensions//",
    "-//ietf//dtd html 2.0 level 1//",
    "-//ietf//dtd html 2.0 level 2//",
    "-//ietf//dtd html 2.0 strict level 1//",
    "-//ietf//dtd html 2.0 strict level 2//",
    "-//ietf//dtd html 2.0 strict//",
    "-//ietf//dtd html 2.0//",
    "-//ietf//dtd html 2.1e//",
    "-//ietf//dtd html 3.0//",
    "-//ietf//dtd html 3.2 final//",
    "-//ietf//dtd html 3.2//",
    "-//ietf//dtd html 3//",
    "-//ietf//dtd html level 0//",
    "-//ietf//dtd html level 1//",
    "-//ietf//dtd html level 2//",
    "-//ietf//dtd html level 3//",
    "-//ietf//dtd html strict level 0//",
    "-//ietf//dtd html strict level 1//",
    "-//ietf//dtd html strict level 2//",
    "-//ietf//dtd html strict level 3//",
    "-//ietf//dtd html strict//",
    "-//ietf//dtd html//",
    "-//metrius//dtd metrius presentational//",
    "-//microsoft//dtd internet explorer 2.0 html strict//",
    "-//microsoft//dtd internet explorer 2.0 html//",
    "-//microsoft//dtd internet explorer 2.0 tables//",
    "-//microsoft//dtd internet explorer 3.0 html strict//",
    "-//microsoft//dtd internet explorer 3.0 html//",
    "-//microsoft//dtd internet explorer 3.0 tables//",
    "-//netscape comm. corp.//dtd html//",
    "-//netscape comm. corp.//dtd strict html//",
    "-//o'reilly and associates//dtd html 2.0//",
    "-//o'reilly and associates//dtd html extended 1.0//",
    "-//o'reilly and associates//dtd html extended relaxed 1.0//",
    "-//sq//dtd html 2.0 hotmetal + extensions//",
    "-//softquad software//dtd hotmetal pro 6.0::19990601::extensions to html 4.0//",
    "-//softquad//dtd hotmetal pro 4.0::19971010::extensions to html 4.0//",
    "-//spyglass//dtd html 2.0 extended//",
    "-//sun microsystems corp.//dtd hotjava html//",
    "-//sun microsystems corp.//dtd hotjava strict html//",
    "-//w3c//dtd html 3 1995-03-24//",
    "-//w3c//dtd html 3.2 draft//",
    "-//w3c//dtd html 3.2 final//",
    "-//w3c//dtd html 3.2//",
    "-//w3c//dtd html 3.2s draft//",
    "-//w3c//dtd html 4.0 frameset//",
    "-//w3c//dtd html 4.0 transitional//",
    "-//w3c//dtd html experimental 19960712//",
    "-//w3c//dtd html experimental 970421//",
    "-//w3c//dtd w3 html//",
    "-//w3o//dtd w3 html 3.0//",
    "-//webtechs//dtd mozilla html 2.0//",
    "-//webtechs//dtd mozilla html//",
};

std::string lowercase(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    // ASCII capitals only, whatever the locale: 'A' is 65 and becomes 97, 'a'. Bytes of multi-byte
    // UTF-8 characters stay as they are.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return out;
}

}  // namespace

DocumentMode documentModeFor(const DoctypeToken& doctype) {
  // The name is compared as it stands, so it has to arrive in lowercase. An empty name differs
  // from "html" and gives quirks too.
  if (doctype.forceQuirks || doctype.name != "html") return DocumentMode::Quirks;
  std::string publicId = lowercase(doctype.publicId);
  std::string systemId = lowercase(doctype.systemId);
  if (doctype.hasPublicId) {
    // These three must match whole: taken as a prefix, "html" would catch every identifier that
    // begins with those letters.
    if (publicId == "-//w3o//dtd w3 html strict 3.0//en//" ||
        publicId == "-/w3c/dtd html 4.0 transitional/en" || publicId == "html")
      return DocumentMode::Quirks;
    for (std::string_view prefix : kQuirkyPublicIdPrefixes) {
      if (std::string_view(publicId).starts_with(prefix)) return DocumentMode::Quirks;
    }
    // For HTML 4.01 the system identifier decides: "-//W3C//DTD HTML 4.01 Transitional//EN" alone
    // gives quirks, and with a system identifier it falls through to limited quirks below.
    if (!doctype.hasSystemId && (publicId.starts_with("-//w3c//dtd html 4.01 frameset//") ||
                                 publicId.starts_with("-//w3c//dtd html 4.01 transitional//")))
      return DocumentMode::Quirks;
  }
  if (doctype.hasSystemId &&
      systemId == "http://www.ibm.com/data/dtd/v11/ibmxhtml1-transitional.dtd")
    return DocumentMode::Quirks;
  // XHTML 1.0 gets limited quirks with or without a system identifier.
  if (doctype.hasPublicId &&
      (publicId.starts_with("-//w3c//dtd xhtml 1.0 frameset//") ||
       publicId.starts_with("-//w3c//dtd xhtml 1.0 transitional//") ||
       (doctype.hasSystemId && (publicId.starts_with("-//w3c//dtd html 4.01 frameset//") ||
                                publicId.starts_with("-//w3c//dtd html 4.01 transitional//")))))
    return DocumentMode::LimitedQuirks;
  // A plain DOCTYPE with the name html and neither identifier ends here.
  return DocumentMode::NoQuirks;
}

}  // namespace parvane
