// The form-state pseudo-classes over parsed documents, with nothing changed by script or user:
// which elements each applies to and what decides it. Every case gives what Chromium selects for
// the same markup, except where a comment says otherwise.
#include "match/form_state.h"

#include <gtest/gtest.h>

#include "test_document.h"

namespace parvane::testing {
namespace {

// One row of the tables below. The lambda closing each table hands `name` to googletest as the
// test's suffix, so it must be unique within its table and hold only letters, digits and
// underscores. The rows point at string literals, which outlive the tests, so copying a row is
// cheap and leaves nothing dangling. An empty `expected` means that nothing matches.
struct Case {
  const char* name;
  const char* markup;
  const char* selector;
  const char* expected;  // the ids of the matched elements in document order, "?" for no id
};

// Holds no state of its own: the five tables share the single test body below, and their names
// become prefixes that tell, say, a `Checked` row from a `Default` one.
class FormState : public ::testing::TestWithParam<Case> {};

// Each row parses its own document, so rows can be added, removed or reordered without affecting
// one another.
TEST_P(FormState, MatchesAsTheParsedDocumentSays) {
  Document document = parse(GetParam().markup);
  // The ids are compared as one string, so a missing, extra or misplaced element fails the row. An
  // unnamed element that matches counts too, as "?"; a selector starting with `[id]` keeps such
  // wrappers out of the answer.
  EXPECT_EQ(matchingIds(document, GetParam().selector), GetParam().expected) << GetParam().markup;
}

// A control is disabled by its own attribute or by a disabled fieldset around it, unless it sits
// in that fieldset's first legend child. In the "f b c" row, `a` is in the first legend and
// spared, `b` is in the second and `c` in none. A legend spares its content from its own fieldset
// alone, so in "? f a" the outer fieldset, the "?", still disables both `f` and `a`. Links and
// divs are neither enabled nor disabled, whatever attributes they carry. In the SVG row, `b` is an
// SVG element that merely has the name input.
INSTANTIATE_TEST_SUITE_P(
    EnabledAndDisabled, FormState,
    ::testing::Values(
        Case{"EnabledControls",
             "<input id=a><input id=b disabled><button id=c></button><p id=d></p>", ":enabled",
             "a c"},
        Case{"DisabledControlsAndOptions",
             "<input id=a><input id=b disabled><option id=c disabled></option>", ":disabled",
             "b c"},
        Case{"FieldsetSparesItsFirstLegendOnly",
             "<fieldset id=f disabled><legend id=l><input id=a></legend><legend><input "
             "id=b></legend><input id=c></fieldset>",
             ":disabled", "f b c"},
        Case{"ALegendThatIsNoChildSparesNothing",
             "<fieldset disabled><p><legend><input id=a></legend></p></fieldset>", "input:disabled",
             "a"},
        Case{
            "OuterFieldsetReachesIntoAnInnerLegend",
            "<fieldset disabled><fieldset id=f><legend><input id=a></legend></fieldset></fieldset>",
            ":disabled", "? f a"},
        Case{"OptgroupDisablesItsOptions",
             "<select><optgroup id=g disabled><option id=a></option></optgroup><option "
             "id=b></option></select>",
             "option:disabled, optgroup:disabled", "g a"},
        Case{"EveryElementThatCanBeDisabled",
             "<button id=a disabled></button><input id=b disabled><select id=c "
             "disabled></select><textarea id=d disabled></textarea><optgroup id=e "
             "disabled></optgroup><option id=f disabled></option><fieldset id=g "
             "disabled></fieldset><a id=h href=x disabled></a><div id=i disabled></div>",
             ":disabled", "a b c d e f g"},
        Case{"EveryElementThatCanBeEnabled",
             "<button id=a></button><input id=b><select id=c></select><textarea "
             "id=d></textarea><optgroup id=e></optgroup><option id=f></option><fieldset "
             "id=g></fieldset><a id=h href=x></a><div id=i></div>",
             ":enabled", "a b c d e f g"},
        Case{"OnlyHtmlElements",
             "<svg><foreignObject><input id=a disabled></foreignObject><input id=b disabled></svg>",
             ":disabled", "a"},
        Case{
            "FieldsetInTheFirstLegendIsEnabled",
            "<fieldset disabled><legend><fieldset id=a><input id=b></fieldset></legend></fieldset>",
            "[id]:enabled", "a b"}),
    [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

// A drop-down, meaning a select without `multiple` and with a display size of 1, shows the last
// option marked selected, or failing that the first one not disabled. A list box has no such
// fallback. The size is read as leading digits after optional whitespace and a plus sign: ' 2' and
// 2x give 2, a list box, so `a` and `e` stay unchecked; +1 and 01 give 1; x is no number and
// counts as absent, leaving "b c d". Being disabled rules an option out of the fallback, but not
// when it is marked selected itself.
INSTANTIATE_TEST_SUITE_P(
    Checked, FormState,
    ::testing::Values(
        Case{
            "CheckboxesAndRadiosWithChecked",
            "<input id=a type=checkbox checked><input id=b type=RADIO checked><input id=c checked>",
            ":checked", "a b"},
        Case{"DropDownShowsItsFirstOption",
             "<select><option id=a></option><option id=b></option></select>", ":checked", "a"},
        Case{"FirstOptionThatIsNotDisabled",
             "<select><option id=a disabled></option><option id=b></option></select>", ":checked",
             "b"},
        Case{"LastSelectedAttributeWins",
             "<select><option id=a selected></option><option id=b selected></option></select>",
             ":checked", "b"},
        Case{"ListBoxShowsNoneSelected", "<select size=3><option id=a></option></select>",
             ":checked", ""},
        Case{"SizeZeroIsADropDown", "<select size=0><option id=a></option></select>", ":checked",
             "a"},
        Case{"MultipleKeepsEverySelected",
             "<select multiple><option id=a selected></option><option id=b "
             "selected></option></select>",
             ":checked", "a b"},
        Case{"OptionInAnOptgroup", "<select><optgroup><option id=a></option></optgroup></select>",
             ":checked", "a"},
        Case{
            "SizeReadAsANonNegativeInteger",
            "<select size=' 2'><option id=a></option></select><select size=+1><option "
            "id=b></option></select><select size=01><option id=c></option></select><select "
            "size=x><option id=d></option></select><select size=2x><option id=e></option></select>",
            ":checked", "b c d"},
        Case{"OptionOutsideASelectBySelectedAttribute",
             "<option id=a></option><datalist><option id=b selected></option></datalist>",
             ":checked", "b"},
        Case{"EveryOptionDisabled",
             "<select><option id=a disabled></option><option id=b disabled></option></select>",
             ":checked", ""},
        Case{"SelectedDisabledOption",
             "<select><option id=a></option><option id=b disabled selected></option></select>",
             ":checked", "b"}),
    [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

// A form's default button is the first submit button it owns, and ownership follows the `form`
// attribute before nesting. That is why `a`, outside both forms, is the default of `f`, while a
// `form` naming a div leaves its button without an owner even inside a form, so `b` takes its
// place. An absent or unknown button type means submit. Options and checkboxes go by their
// attributes, with no drop-down fallback.
INSTANTIATE_TEST_SUITE_P(
    Default, FormState,
    ::testing::Values(
        Case{"FirstSubmitButtonOfTheForm",
             "<form><input id=a type=submit><button id=b></button></form>", ":default", "a"},
        Case{"ButtonsOfOtherTypes",
             "<form><button id=a type=button></button><button id=b type=foo></button></form>",
             ":default", "b"},
        Case{"FormAttributeNamesTheOwner",
             "<form id=f></form><button id=a form=f></button><form><button id=b></button></form>",
             ":default", "a b"},
        Case{"NoFormNoDefaultButton",
             "<button id=a></button><select><option id=b></option><option id=c "
             "selected></option></select><input id=d type=checkbox checked>",
             ":default", "c d"},
        Case{"ImageInputIsASubmitButton",
             "<form><input id=a type=image><input id=b type=submit></form>", ":default", "a"},
        Case{"ButtonTypesInAnyCase",
             "<form><button id=a type=RESET></button><button id=b type=Submit></button></form>",
             ":default", "b"},
        Case{"FormAttributeNamingNoForm",
             "<div id=f></div><form><button id=a form=f></button><button id=b></button></form>",
             ":default", "b"}),
    [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

// The two classes are not complements over all inputs: where the type takes no `required`, as with
// hidden or range, the attribute is ignored and the input is in neither. Selects and textareas
// fall on one side or the other by the attribute alone.
INSTANTIATE_TEST_SUITE_P(
    RequiredAndOptional, FormState,
    ::testing::Values(
        Case{"RequiredControls",
             "<input id=a required><input id=b type=hidden required><select id=c "
             "required></select><textarea id=d></textarea>",
             ":required", "a c"},
        // Chromium also counts a hidden input, and every other input that is not required, as
        // :optional; the HTML standard counts only the inputs that take a required attribute.
        Case{"OptionalControls",
             "<input id=a><input id=b type=hidden><textarea id=c required></textarea>", ":optional",
             "a"},
        Case{"InputTypesThatTakeRequired",
             "<input id=a type=file required><input id=b type=range required><input id=c "
             "type=checkbox required><input id=d type=color required><input id=e type=submit "
             "required>",
             ":required", "a c"},
        Case{"InputTypesThatAreOptional",
             "<input id=a type=file><select id=c></select><div id=e></div>", ":optional", "a c"}),
    [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

// An input is editable when its type takes a typed value and it is neither readonly nor disabled,
// including through a fieldset; BOGUS falls back to text, so `f` matches. Elsewhere
// `contenteditable` decides and is inherited: an empty value or plaintext-only turns it on, false
// turns it off, and an unknown value keeps the parent's state, which for `c` under FALSE is off.
// The last two rows share one markup and must be changed together: their answers split its ids
// without overlap, except that `l`, an SVG element, is in neither.
INSTANTIATE_TEST_SUITE_P(
    ReadWriteAndReadOnly, FormState,
    ::testing::Values(
        Case{"EditableControlsAndHosts",
             "<input id=a><input id=b readonly><input id=c disabled><input id=d "
             "type=checkbox><textarea id=e></textarea><div id=f contenteditable><p id=g "
             "contenteditable=false></p><i id=h></i></div>",
             ":read-write", "a e f h"},
        Case{"ReadOnlyElements",
             "<input id=a><input id=b readonly><div id=c contenteditable=true></div>",
             "[id]:read-only", "b"},
        Case{"InputTypesThatTakeText",
             "<input id=a type=date><input id=b type=color><input id=c type=number><input id=d "
             "type=range><input id=e type=hidden><input id=f type=BOGUS>",
             ":read-write", "a c f"},
        Case{"TextareasThatCannotBeEdited",
             "<textarea id=a readonly></textarea><textarea id=b disabled></textarea><fieldset "
             "disabled><textarea id=c></textarea><input id=d></fieldset>",
             "[id]:read-only", "a b c d"},
        Case{"ContenteditableStates",
             "<div id=a contenteditable=plaintext-only></div><div id=b contenteditable=FALSE><p "
             "id=c contenteditable=bogus></p></div><div contenteditable=''><p id=d></p></div>",
             "[id]:read-write", "a d"},
        Case{"SvgElementsAreNeither", "<svg id=s><text id=t></text></svg>",
             "[id]:read-only, [id]:read-write", ""},
        // In an editing host an input or textarea keeps its own state; every other element,
        // form controls among them, is editable there.
        Case{"ControlsInAnEditingHostAreReadWriteByTheirOwnState",
             "<div contenteditable><input id=a readonly><input id=b><textarea id=c "
             "readonly></textarea><input id=d type=checkbox><select id=e></select><button "
             "id=f></button><input id=h disabled><span id=j contenteditable=false><b "
             "id=k></b></span><svg id=l></svg><img id=m></div><input id=n type=checkbox "
             "contenteditable>",
             "[id]:read-write", "b e f m"},
        Case{"ControlsInAnEditingHostAreReadOnlyByTheirOwnState",
             "<div contenteditable><input id=a readonly><input id=b><textarea id=c "
             "readonly></textarea><input id=d type=checkbox><select id=e></select><button "
             "id=f></button><input id=h disabled><span id=j contenteditable=false><b "
             "id=k></b></span><svg id=l></svg><img id=m></div><input id=n type=checkbox "
             "contenteditable>",
             "[id]:read-only", "a c d h j k n"}),
    [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

}  // namespace
}  // namespace parvane::testing
