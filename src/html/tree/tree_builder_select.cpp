// A select's selectedcontent element mirrors the content of the select's selected option, as
// the document is parsed: the option's content is copied into it when the option is popped off
// the stack of open elements.
#include <algorithm>

#include "html/tree/document_sink.h"
#include "html/tree/tree_builder.h"

namespace parvane {

namespace {

bool hasAttribute(const TreeToken& token, std::string_view name) {
  const auto attributes = token.tag->attributes();
  return std::any_of(attributes.begin(), attributes.end(),
                     [&](const TokenAttribute& attribute) { return attribute.name == name; });
}

bool isSelectedContent(const TreeToken& token) {
  return token.tagId == Tag::count && token.name.view() == "selectedcontent";
}

}  // namespace

// The standard's "option element nearest ancestor select", for an option whose ancestors are the
// open elements below `end`: there is none past a datalist, hr or option ancestor, nor past a
// second optgroup. `optgroup` receives the optgroup passed on the way, if any.
NodeId TreeBuilder::nearestSelectForOption(std::size_t end, NodeId* optgroup) const {
  *optgroup = kNoNode;
  for (std::size_t i = end; i-- > 0;) {
    const OpenElement& ancestor = stack_[i];
    if (ancestor.ns != ns::html) continue;
    switch (tagOf(ancestor.local)) {
      case Tag::datalist:
      case Tag::hr:
      case Tag::option:
        return kNoNode;
      case Tag::optgroup:
        if (*optgroup != kNoNode) return kNoNode;
        *optgroup = ancestor.node;
        break;
      case Tag::select:
        return ancestor.node;
      default:
        break;
    }
  }
  return kNoNode;
}

void TreeBuilder::noteSelectContentInserted(const TreeToken& token, NodeId node) {
  if (token.tagId == Tag::select) {
    selects_[node].multiple = hasAttribute(token, "multiple");
    return;
  }
  if (selects_.empty() || !hasOnStack(Tag::select)) return;
  if (token.tagId == Tag::optgroup) {
    if (hasAttribute(token, "disabled")) disabledOptgroups_.push_back(node);
    return;
  }
  if (token.tagId == Tag::option) {
    NodeId optgroup = kNoNode;
    auto select = selects_.find(nearestSelectForOption(stack_.size(), &optgroup));
    if (select == selects_.end()) return;
    // The selectedness setting algorithm as the options arrive: the last option with a selected
    // attribute wins; without one, the first option that is not disabled.
    SelectState& state = select->second;
    bool disabled = hasAttribute(token, "disabled") ||
                    std::find(disabledOptgroups_.begin(), disabledOptgroups_.end(), optgroup) !=
                        disabledOptgroups_.end();
    if (hasAttribute(token, "selected") || (state.selectedOption == kNoNode && !disabled)) {
      state.selectedOption = node;
    }
    return;
  }
  if (!isSelectedContent(token)) return;
  // The select's first selectedcontent is the one that mirrors; one inside an option never does.
  // It is filled only when the selected option is popped: a browser also fills one inserted after
  // that option, and would do so again on reading the output, doubling the copy.
  for (std::size_t i = stack_.size(); i-- > 0;) {
    if (stack_[i].isHtml(Tag::option)) return;
    if (!stack_[i].isHtml(Tag::select)) continue;
    SelectState& state = selects_[stack_[i].node];
    if (state.selectedContent == kNoNode) state.selectedContent = node;
    return;
  }
}

void TreeBuilder::optionPopped(std::size_t stackIndex) {
  if (selects_.empty()) return;
  NodeId option = stack_[stackIndex].node;
  NodeId optgroup = kNoNode;
  auto select = selects_.find(nearestSelectForOption(stackIndex, &optgroup));
  if (select == selects_.end()) return;
  const SelectState& state = select->second;
  if (state.multiple || state.selectedOption != option || state.selectedContent == kNoNode) return;
  sink_.replaceChildrenWithCopiesOf(option, state.selectedContent);
}

}  // namespace parvane
