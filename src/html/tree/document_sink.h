#pragma once

#include <cassert>
#include <span>
#include <stop_token>
#include <string_view>
#include <utility>

#include "html/dom/document.h"
#include "html/tree/tree_builder.h"
#include "html/tree/tree_observer.h"

namespace parvane {

// The tree sink: turns the tree builder's node creations and tree edits into a Document, merging
// adjacent character data into one Text node, and tells the observer, when there is one, of each
// element it makes and of each edit that leaves creation order.
class DocumentSink {
 public:
  DocumentSink(Document document, TreeObserver* observer, std::stop_token stop = {})
      : document_(std::move(document)), observer_(observer), stop_(std::move(stop)) {}

  NodeId documentNode() const { return kDocumentNode; }
  // Names are interned in the document's own table, after the static atoms.
  Atom intern(std::string_view name) { return write()->atoms().intern(name); }

  NodeId createElement(QualifiedName name, std::span<const ElementAttribute> attributes,
                       ElementFlags flags);
  // A new element with the name and attributes of `original`: how a formatting element is
  // recreated, as its entry holds the attributes `original` was made with.
  NodeId createElementLike(NodeId original);
  // The attributes `element` was made with, stored for as long as the document lives.
  std::span<const ElementAttribute> storedAttributes(NodeId element) const;
  NodeId createComment(std::string_view text);
  void appendChild(NodeId parent, NodeId child);
  void appendChild(NodeId parent, TextChunk text);
  void insertBeforeSibling(NodeId sibling, NodeId node);
  void insertBeforeSibling(NodeId sibling, TextChunk text);
  // Foster parenting: before `element` when it has a parent, else at the end of `previous`.
  template <class NodeOrText>
  void appendByParentPresence(NodeId element, NodeId previous, NodeOrText child) {
    if (document_.node(element).parent != kNoNode) {
      insertBeforeSibling(element, child);
    } else {
      appendChild(previous, child);
    }
  }
  void appendDoctype(const DoctypeToken& doctype);
  // Makes `target`'s children deep copies of `source`'s children, in place of its own.
  void replaceChildrenWithCopiesOf(NodeId source, NodeId target);
  void addMissingAttributes(NodeId element, std::span<const ElementAttribute> attributes) {
    write()->addMissingAttributes(element, attributes);
  }
  void removeFromParent(NodeId node);
  // `root`, the Document node's only child, gives way to its children, which keep their order:
  // how a fragment's nodes leave the html root they were parsed in.
  void unwrapRoot(NodeId root);
  void moveChildren(NodeId node, NodeId newParent);
  const QualifiedName& elementName(NodeId element) const;
  bool sameNode(NodeId a, NodeId b) const { return a == b; }
  // A template's content nodes are its ordinary children.
  NodeId templateContents(NodeId templateElement) const { return templateElement; }
  bool isAnnotationXmlIntegrationPoint(NodeId) const { return false; }
  void setQuirksMode(bool quirks) { write()->setQuirksMode(quirks); }
  void viewTextsIn(std::string_view input) { write()->viewTextsIn(input); }
  void parseError(std::string_view) {}
  void elementPopped(NodeId) {}

  // Once true, the tree builder stops: the input's tree grew past the document's node limit.
  bool treeLimitExceeded() const { return document_.nodeLimitExceeded(); }
  // Once true, the tree builder stops too, leaving the document unfinished: the caller asks its
  // token and throws the document away.
  bool stopRequested() const { return stop_.stop_requested(); }

  Document finish() {
    if (observer_) observer_->treeFinished(document_);
    return std::move(document_);
  }

 private:
  // One mutable use of the document at a time; nested use is a programming error.
  class WriteAccess {
   public:
    explicit WriteAccess(DocumentSink& sink) : sink_(sink) {
      assert(!sink_.writing_ && "document already taken for writing");
      sink_.writing_ = true;
    }
    ~WriteAccess() { sink_.writing_ = false; }
    WriteAccess(const WriteAccess&) = delete;
    WriteAccess& operator=(const WriteAccess&) = delete;
    Document* operator->() const { return &sink_.document_; }
    Document& operator*() const { return sink_.document_; }

   private:
    DocumentSink& sink_;
  };
  WriteAccess write() { return WriteAccess(*this); }

  Document document_;
  TreeObserver* observer_;
  std::stop_token stop_;
  bool writing_ = false;
};

}  // namespace parvane
