// The pseudo-classes that the document as written decides, beyond the form states: language,
// directionality, custom elements, placeholders and the never-targeted fragment. The expected
// answers are Chromium's.
#include <gtest/gtest.h>

#include "match_cases.h"
#include "test_document.h"

namespace parvane::testing {
namespace {

constexpr std::string_view kHebrew = "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D";  // shalom

std::string withHebrew(std::string_view markup) {
  std::string out;
  for (char c : markup) {
    if (c == '@') {
      out.append(kHebrew);
    } else {
      out.push_back(c);
    }
  }
  return out;
}

TEST(DocumentPseudoClasses, LangIsInheritedAndMatchedByPrefix) {
  expectMatches({
      {"<div lang=en-US><p id=a></p></div><p id=b lang=EN></p><p id=c lang=english></p>"
       "<p id=d lang=\"\"></p><p id=e></p><div lang=en><p id=f lang=\"\"></p></div>"
       "<p id=g lang=\" en\"></p>",
       "p:lang(en)", "a b"},
      {"<p id=a lang=en></p>", "p:LANG(EN)", "a"},
      {"<p id=a lang=en></p>", "p:lang(e\\6e)", "a"},
      // A prefix ends at a hyphen, and subtags are not skipped.
      {"<p id=a lang=de-Latn-DE></p><p id=b lang=de-DE-1996></p><p id=c lang=de-de></p>"
       "<p id=d lang=de></p><p id=e lang=de-DE-x-foo></p>",
       "p:lang(de-DE)", "b c e"},
      {"<p id=a lang=de-CH></p>", "p:lang(\\*-CH), p:lang(\\*)", ""},
      // A language that is not well formed matches nothing, not even a prefix of it.
      {"<p id=a lang=en-></p><p id=b lang=en--a></p><p id=c lang=en-a-></p><p id=d lang=en-1>"
       "</p><p id=e lang=en-abcdefghi></p><p id=f lang=en-abcdefgh></p><p id=g lang=\"en-US \">"
       "</p><p id=h lang=en_US></p><p id=i lang=e1></p><p id=j lang=english-US></p>",
       "p:lang(en), p:lang(e1), p:lang(english)", "d f j"},
      // Any lang attribute stops the inheritance, even one that states no language.
      {"<div lang=fr><p id=a lang></p><p id=b lang=\" \"></p><p id=c lang=en-></p><p id=d></p>"
       "</div>",
       "p:not(:lang(fr))", "a b c"},
  });
}

TEST(DocumentPseudoClasses, LangComesFromXmlLangOnForeignElementsAndFromTheDocument) {
  expectMatches({
      // xml:lang is an attribute without meaning on HTML elements; on SVG and MathML it wins
      // over lang, and MathML's own lang is ignored.
      {"<p id=a xml:lang=fr></p><div lang=de><p id=b xml:lang=fr></p></div><svg><g id=c "
       "xml:lang=fr></g><g id=d lang=fr></g><g id=e xml:lang=fr lang=de></g></svg><math><mi "
       "id=f lang=fr></mi><mi id=g xml:lang=fr></mi></math>",
       "[id]:lang(fr)", "c d e g"},
      {"<meta http-equiv=content-language content=fr><p id=a></p><div lang=de><p id=b></p></div>"
       "<svg><g id=c></g></svg>",
       "[id]:lang(fr)", "a c"},
      {"<meta http-equiv=Content-Language content=FR><p id=a></p>", "p:lang(fr)", "a"},
      // The last meta with a content attribute counts, its content as written.
      {"<meta http-equiv=content-language content=fr><meta http-equiv=content-language "
       "content=de><meta http-equiv=content-language><p id=a></p>",
       "p:lang(de)", "a"},
      {"<meta http-equiv=content-language content=fr><meta http-equiv=content-language "
       "content=\"\"><p id=a></p>",
       "p:lang(fr)", ""},
      {"<meta http-equiv=content-language content=\"fr-CA, de\"><p id=a></p>",
       "p:lang(fr), p:lang(de)", ""},
      {"<meta http-equiv=content-language content=\" fr\"><p id=a></p>", "p:lang(fr)", ""},
      {"<meta name=content-language content=fr><p id=a></p>", "p:lang(fr)", ""},
      {"<body><meta http-equiv=content-language content=fr><p id=a></p></body>", "p:lang(fr)", "a"},
      {"<html lang=de><meta http-equiv=content-language content=fr><p id=a></p>", "p:lang(de)",
       "a"},
  });
}

TEST(DocumentPseudoClasses, DirFollowsTheDirAttributeOfHtmlElements) {
  expectMatches({
      {"<div dir=rtl><p id=a></p><p id=b dir=foo></p><p id=c dir=LTR></p></div><p id=d "
       "dir=RTL></p><p id=e></p>",
       "p:dir(rtl)", "a b d"},
      {"<div dir=rtl><p id=a></p><p id=c dir=LTR></p></div><p id=e></p>", "p:DIR(LTR)", "c e"},
      // SVG and MathML elements ignore dir and take their parent's.
      {"<svg id=a dir=rtl><g id=b></g></svg><div dir=rtl><svg id=c><g id=d dir=ltr></g></svg>"
       "<math id=e dir=ltr></math></div>",
       "[id]:dir(rtl)", "c d e"},
      {"<p id=a dir=auto>x</p><p id=b dir=rtl></p>", ":dir(auto), :dir(foo)", ""},
      // The keyword is matched whole: with white space around it the attribute is invalid.
      {"<div dir=rtl><p id=a dir=\" ltr\"></p><p id=b dir=\"ltr \"></p><p id=c dir=\"\"></p><p "
       "id=d dir=Auto>abc</p></div>",
       "p:dir(rtl)", "a b c"},
      {"<div dir=rtl><input id=a type=tel><input id=b type=tel dir=rtl><input id=c type=TEL "
       "dir=foo><input id=d></div>",
       "input:dir(rtl)", "b d"},
  });
}

TEST(DocumentPseudoClasses, DirAutoTakesTheFirstStrongCharacter) {
  std::vector<MatchCase> cases = {
      {"<p dir=auto id=a>@</p><p dir=auto id=b>hello @</p><p dir=auto id=c>123 @</p>"
       "<div dir=rtl><p dir=auto id=d>123</p><p dir=auto id=e>   </p></div>",
       "p:dir(rtl)", "a c"},
      {"<p dir=auto id=a></p>", "p:dir(ltr)", "a"},
      // The text of the head counts for the root.
      {"<html dir=auto><head><title>@</title></head><body><p id=a>abc</p></body></html>",
       "p:dir(rtl)", "a"},
      // Skipped: bdi, script, style, textarea and elements with a valid dir; not skipped:
      // comments (not text), an invalid dir, alt text (not text), nested elements.
      {"<div dir=auto id=a><bdi>@</bdi>abc</div><div dir=auto id=b><span dir=ltr>abc</span>@"
       "</div><div dir=auto id=c><script>x</script><style>x{}</style><textarea>x</textarea>@"
       "</div><div dir=auto id=d><span dir=auto>abc</span>@</div><div dir=auto id=e><span "
       "dir=foo>@</span>abc</div><div dir=auto id=f><!--abc-->@</div><div dir=auto id=g><img "
       "alt=abc>@</div><div dir=auto id=h><div><p>@</p></div>abc</div><div dir=auto "
       "id=i><template>abc</template>@</div><div dir=auto id=j><svg><g "
       "dir=ltr><text>abc</text></g></svg>@</div>",
       "div[id]:dir(rtl)", "b c d e f g h i"},
      // The first strong character decides: R, AL and unassigned Hebrew-block code points are
      // right-to-left; marks, digits and embedding controls are not strong.
      {"<p dir=auto id=a>\xE2\x80\x8F abc</p><p dir=auto id=b>\xE2\x80\xAB abc</p><p dir=auto "
       "id=c>\xD9\xA0 abc</p><p dir=auto id=d>\xD6\x90 abc</p><p dir=auto id=e>\xF0\x90\xA0\x80"
       "</p><p dir=auto id=f>&#x5e9;</p><p dir=auto id=g>\xE2\x80\x8E @</p><p dir=auto id=h>"
       "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7</p>",
       "p:dir(rtl)", "a d e f h"},
      // A bdi without a valid dir is dir=auto; it and a dir=auto element decide for their
      // descendants.
      {"<bdi id=a>@</bdi><div dir=rtl><bdi id=b>abc</bdi><bdi id=c>123</bdi><bdi id=d dir=foo>"
       "abc</bdi></div><div dir=auto id=e><p id=f><i id=g></i></p>@</div>",
       "[id]:dir(rtl)", "a e f g"},
      // Text-like inputs and textareas take it from their value; other inputs have none.
      {"<div dir=rtl><input dir=auto id=a value=\"@\"><input dir=auto id=b type=checkbox "
       "value=\"@\"><textarea dir=auto id=c>@</textarea><input dir=auto id=d><textarea dir=auto "
       "id=e></textarea><input dir=auto id=f value=\"1@\"><input dir=auto id=g value=\" \">"
       "<input dir=auto id=h type=number value=\"@\"><input dir=auto id=i type=submit value=\"@\">"
       "<input dir=auto id=j type=hidden value=\"@\"><input dir=auto id=k type=date value=\"@\">"
       "<input dir=auto id=l type=email value=\"@\"></div>",
       "[id]:dir(rtl)", "a c f i j l"},
  };
  for (const MatchCase& c : cases) {
    std::string markup = withHebrew(c.markup);
    Document document = parse(markup);
    EXPECT_EQ(matchingIds(document, c.selector), c.expected)
        << "markup: " << markup << "\nselector: " << c.selector;
  }
}

TEST(DocumentPseudoClasses, DefinedIsEveryElementButACustomOne) {
  expectMatches({
      {"<p id=a></p><x-y id=b></x-y><svg><x-y id=c></x-y></svg><button is=x-y id=d></button>"
       "<font-face id=e></font-face><a-b.c id=f></a-b.c><A-B id=g></A-B><xy id=h></xy>"
       "<a-b$c id=i></a-b$c><annotation-xml id=j></annotation-xml><p is=foo id=l></p><math>"
       "<x-y id=m></x-y></math><x- id=n></x-><div is=\"\" id=r></div>",
       "[id]:defined", "a c e h j m"},
      {"<x-y id=a></x-y><p id=b></p>", "[id]:not(:DEFINED)", "a"},
  });
}

TEST(DocumentPseudoClasses, PlaceholderShownOnEmptyTextFields) {
  expectMatches({
      {"<input id=a placeholder=x><input id=b type=hidden placeholder=x><input id=c type=search "
       "placeholder=x><input id=d type=tel placeholder=x><input id=e type=url placeholder=x>"
       "<input id=f type=email placeholder=x><input id=g type=password placeholder=x><input "
       "id=h type=number placeholder=x><input id=i type=date placeholder=x><input id=j "
       "type=checkbox placeholder=x><input id=k type=submit placeholder=x><input id=l "
       "type=bogus placeholder=x><input id=m type=color placeholder=x>",
       ":placeholder-shown", "a c d e f g h l"},
      // The value as the type sanitizes it; any placeholder attribute, even an empty one.
      {"<input id=a placeholder=x value=\"\"><input id=b placeholder=x value=a><input id=c "
       "placeholder=x value=\" \"><input id=d type=number placeholder=x value=abc><input id=e "
       "type=email placeholder=x value=\" \"><input id=f type=url placeholder=x value=\" \">"
       "<input id=g placeholder=\"\"><input id=h placeholder><input id=i placeholder=x "
       "value=\"&#10;\"><input id=j placeholder=x readonly disabled><input id=k type=email "
       "multiple placeholder=x value=\" , \"><input id=l>",
       ":placeholder-shown", "a d e f g h i j"},
      {"<input type=number placeholder=x id=n0 value=1><input type=number placeholder=x id=n1 "
       "value=1.><input type=number placeholder=x id=n2 value=+1><input type=number "
       "placeholder=x id=n3 value=\" 1\"><input type=number placeholder=x id=n4 value=1e>"
       "<input type=number placeholder=x id=n5 value=.5><input type=number placeholder=x id=n6 "
       "value=-.5><input type=number placeholder=x id=n7 value=1E+5><input type=number "
       "placeholder=x id=n8 value=0x1><input type=number placeholder=x id=n9 value=Infinity>"
       "<input type=number placeholder=x id=n10 value=1e999><input type=number placeholder=x "
       "id=n11 value=-0><input type=number placeholder=x id=n12 value=1,5><input type=number "
       "placeholder=x id=n13 value=-><input type=number placeholder=x id=n14 value=00.10>",
       ":placeholder-shown", "n1 n2 n3 n4 n8 n9 n10 n12 n13"},
      // A textarea's value is its text; the parser drops one leading newline.
      {"<textarea id=a placeholder=x></textarea><textarea id=b placeholder=x>\n</textarea>"
       "<textarea id=c placeholder=x> </textarea><textarea id=d placeholder=x>\n\n</textarea>"
       "<textarea id=e placeholder=\"\"></textarea><textarea id=f placeholder=x><!--c-->"
       "</textarea><textarea id=g></textarea>",
       ":placeholder-shown", "a b e"},
  });
}

TEST(DocumentPseudoClasses, NothingIsTargetedOrVisited) {
  expectMatches({
      {"<a id=a href=\"#x\">x</a><p id=x></p>", ":target, :visited", ""},
      {"<a id=a href=\"#x\">x</a><p id=x></p>", "[id]:not(:target)", "a x"},
      {"<a id=a href=\"#x\">x</a><p id=x></p>", "a:not(:visited)", "a"},
  });
}

}  // namespace
}  // namespace parvane::testing
