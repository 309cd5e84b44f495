// Resolving stylesheet hrefs and gathering the linked stylesheets of a document.

#include "inline/loading/linked_stylesheets.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "inline/loading/loaded_stylesheet_cache.h"
#include "inline/sources/style_sources.h"
#include "linked_stylesheets_test_loader.h"

namespace parvane {
namespace {

// The gathered texts, each followed by a line feed.
std::string joinedLines(const std::vector<std::string>& sheets) {
  std::string joined;
  for (const std::string& sheet : sheets) joined.append(sheet).push_back('\n');
  return joined;
}

Url absoluteUrl(std::string_view text) {
  // A failed EXPECT does not return, so for text that is no absolute URL the std::get below throws
  // std::bad_variant_access and ends the test there.
  UrlParseResult parsed = parseUrl(text);
  EXPECT_TRUE(std::holds_alternative<Url>(parsed)) << text;
  return std::get<Url>(std::move(parsed));
}

// A document holding one stylesheet link per href, in the order given, with the sources its
// parse would have recorded.
struct LinkingDocument {
  Document document;
  StyleSources sources;
};

// The order matters: the link is created, attached under the document node and recorded before the
// sources are told of it, so they see an element that is already in place.
void addLink(LinkingDocument& linking, std::vector<ElementAttribute> attributes) {
  NodeId link =
      linking.document.pushElement(QualifiedName{ns::html, atoms::link, Atom()}, attributes);
  linking.document.append(kDocumentNode, link);
  linking.document.recordElement(link);
  linking.sources.elementCreated(linking.document, link);
}

LinkingDocument documentLinking(const std::vector<std::string>& hrefs) {
  LinkingDocument linking{Document::withCapacity(hrefs.size()), {}};
  for (const std::string& href : hrefs) {
    addLink(linking, {{QualifiedName{ns::none, atoms::rel, Atom()}, "stylesheet"},
                      {QualifiedName{ns::none, atoms::href, Atom()}, href}});
  }
  return linking;
}

// The default token belongs to no stop source, so a stop can never be requested through it. Texts
// are appended to `sheets`, and whatever it already holds stays.
Result<void> gather(const LinkingDocument& linking, const InlinerOptions& options,
                    std::vector<std::string>& sheets, const std::stop_token& stop = {}) {
  return gatherLinkedStylesheets(linking.document, linking.sources, options, stop, sheets);
}

TEST(ResolveLocation, FollowsTheFirstMatchingRow) {
  struct Case {
    const char* href;
    const char* base;  // null: no base URL
    const char* location;
  };
  const Case cases[] = {
      // An absolute URL is used exactly as written, not in its parsed form.
      {"http://x/s.css", "https://h/a/", "http://x/s.css"},
      {"HTTP://X/./s.css", "https://h/a/", "HTTP://X/./s.css"},
      {"file:///tmp/a.css", "https://h/a/", "file:///tmp/a.css"},
      // Without a base, everything is used as written.
      {"s.css", nullptr, "s.css"},
      {"//cdn/s.css", nullptr, "//cdn/s.css"},
      {"../a b.css", nullptr, "../a b.css"},
      // A scheme-relative href takes the base's scheme and stays as written otherwise.
      {"//cdn/s.css", "https://h/a/", "https://cdn/s.css"},
      {"//cdn/./s.css", "http://h/", "http://cdn/./s.css"},
      {"//", "https://h/a/", "https://"},
      // Anything else is joined with the base.
      {"s.css", "https://h/a/", "https://h/a/s.css"},
      {"/s.css", "https://h/a/", "https://h/s.css"},
      {"./s.css", "https://h/a/", "https://h/a/s.css"},
      {"../s.css?v=1#x", "https://h/a/b/", "https://h/a/s.css?v=1#x"},
      {"css/a.css", "file:///srv/site/", "file:///srv/site/css/a.css"},
      {"a b.css", "https://h/", "https://h/a%20b.css"},
      // When joining fails too, the href is used as written.
      {"https://[::1/s.css", "https://h/a/", "https://[::1/s.css"},
      {"s.css", "mailto:someone@example.com", "s.css"},
  };
  for (const Case& c : cases) {
    // The URL lives in this optional for the whole iteration, so the pointer passed below stays
    // valid while the location is read. An empty optional becomes a null pointer, meaning no base.
    std::optional<Url> base;
    if (c.base != nullptr) base = absoluteUrl(c.base);
    StylesheetLocation location = resolveLocation(c.href, base ? &*base : nullptr);
    EXPECT_EQ(location.text(), c.location) << c.href << " against " << (c.base ? c.base : "none");
  }
}

class GatherTest : public testing::Test {
 protected:
  // The fixture keeps its own share of the loader so that a test can read the recorded calls after
  // gathering. A second call in the same test would replace that loader and its record.
  InlinerOptions optionsWith(std::map<std::string, std::string, std::less<>> texts) {
    loader_ = std::make_shared<CountingLoader>(std::move(texts));
    InlinerOptions options;
    options.loader = loader_;
    return options;
  }

  std::shared_ptr<CountingLoader> loader_;
};

TEST_F(GatherTest, LoadsDistinctHrefsInByteOrder) {
  InlinerOptions options =
      optionsWith({{"a.css", "A"}, {"b.css", "B"}, {"B.css", "upper"}, {"a.css2", "A2"}});
  // Five links hold four distinct hrefs. In byte order "B" (0x42) comes before "a" (0x61), and
  // "a.css" comes before "a.css2" because it is a prefix of it.
  LinkingDocument document = documentLinking({"b.css", "a.css", "b.css", "a.css2", "B.css"});
  // The text already present must stay in front, since gathering appends.
  std::vector<std::string> css{"existing"};
  Result<void> gathered = gather(document, options, css);
  ASSERT_TRUE(gathered) << gathered.error().display();
  EXPECT_EQ(loader_->calls(), (std::vector<std::string>{"B.css", "a.css", "a.css2", "b.css"}));
  EXPECT_EQ(joinedLines(css), "existing\nupper\nA\nA2\nB\n");
}

TEST_F(GatherTest, NonAsciiHrefsSortAfterAscii) {
  InlinerOptions options = optionsWith({{"\xC3\xA9.css", "E"}, {"z.css", "Z"}});
  // The first byte of the accented name is 0xC3 (195), above "z" (122). Comparing bytes as signed
  // char would make it negative and put it first.
  LinkingDocument document = documentLinking({"\xC3\xA9.css", "z.css"});
  std::vector<std::string> css;
  ASSERT_TRUE(gather(document, options, css));
  EXPECT_EQ(joinedLines(css), "Z\nE\n");
}

TEST_F(GatherTest, NothingIsLoadedWhenLoadingIsOff) {
  InlinerOptions options = optionsWith({{"a.css", "A"}});
  // The loader could serve a.css, so the empty result comes from this switch alone. The gathering
  // still succeeds.
  options.loadRemoteStylesheets = false;
  std::vector<std::string> css;
  ASSERT_TRUE(gather(documentLinking({"a.css"}), options, css));
  EXPECT_TRUE(loader_->calls().empty());
  EXPECT_EQ(joinedLines(css), "");
}

TEST_F(GatherTest, ResolvesAgainstTheBaseUrl) {
  InlinerOptions options = optionsWith({{"https://h/a/s.css", "S"}, {"https://cdn/c.css", "C"}});
  options.baseUrl = absoluteUrl("https://h/a/");
  std::vector<std::string> css;
  ASSERT_TRUE(gather(documentLinking({"s.css", "//cdn/c.css"}), options, css));
  // The loader receives resolved locations, not hrefs. "//cdn/c.css" goes first because "/" (0x2F)
  // sorts before "s".
  EXPECT_EQ(loader_->calls(), (std::vector<std::string>{"https://cdn/c.css", "https://h/a/s.css"}));
  EXPECT_EQ(joinedLines(css), "C\nS\n");
}

TEST_F(GatherTest, TheFirstFailureEndsTheGathering) {
  InlinerOptions options = optionsWith({{"a.css", "A"}, {"c.css", "C"}});
  options.cache = std::make_shared<LoadedStylesheetCache>(4);
  std::vector<std::string> css;
  // The sorted order is a, b, c. Loading a.css succeeds, b.css is missing, and c.css is therefore
  // never asked for although the loader has it.
  Result<void> gathered = gather(documentLinking({"c.css", "b.css", "a.css"}), options, css);
  ASSERT_FALSE(gathered);
  EXPECT_EQ(gathered.error().display(), "Missing stylesheet file: b.css");
  EXPECT_EQ(loader_->calls(), (std::vector<std::string>{"a.css", "b.css"}));
  // The cache stays locked for as long as `entries` lives, so both checks see the same state. The
  // text loaded before the failure remains stored.
  auto entries = options.cache->lock();
  EXPECT_EQ(entries.size(), 1u) << "the failed load stores nothing";
  EXPECT_NE(entries.peek("a.css"), nullptr);
}

// Records the size limit each load runs under and requests the call's stop after its first load.
class StoppingLoader final : public StylesheetLoader {
 public:
  Result<std::string> load(std::string_view, const LoadContext& context) const override {
    limitsSeen.push_back(context.limits.maxStylesheetSize);
    stop.request_stop();
    return std::string("x");
  }

  // load() is const, so what it records and the stop source it triggers have to be mutable.
  mutable std::stop_source stop;
  mutable std::vector<std::size_t> limitsSeen;
};

TEST(Gather, LoadsRunUnderTheOptionsLimitsAndStopWhenAsked) {
  auto loader = std::make_shared<StoppingLoader>();
  InlinerOptions options;
  options.loader = loader;
  options.loadLimits.maxStylesheetSize = 1234;
  std::vector<std::string> css;
  Result<void> gathered =
      gather(documentLinking({"a.css", "b.css"}), options, css, loader->stop.get_token());
  ASSERT_FALSE(gathered);
  // The load of a.css itself returned a text, so the error comes from noticing the request before
  // b.css. The single recorded limit confirms that the second load never began.
  EXPECT_EQ(gathered.error().display(), "Stylesheet load stopped: b.css");
  EXPECT_EQ(loader->limitsSeen, std::vector<std::size_t>{1234});
}

TEST_F(GatherTest, HrefsResolvingAlikeAreLoadedOnceWithACache) {
  InlinerOptions options = optionsWith({{"https://h/a/s.css", "S"}});
  options.baseUrl = absoluteUrl("https://h/a/");
  options.cache = std::make_shared<LoadedStylesheetCache>(4);
  std::vector<std::string> css;
  ASSERT_TRUE(gather(documentLinking({"s.css", "./s.css"}), options, css));
  EXPECT_EQ(loader_->calls(), (std::vector<std::string>{"https://h/a/s.css"}));
  EXPECT_EQ(joinedLines(css), "S\nS\n");
}

TEST_F(GatherTest, WithoutABaseDifferentHrefsAreDifferentKeys) {
  InlinerOptions options = optionsWith({{"a.css", "A"}, {"./a.css", "A"}});
  options.cache = std::make_shared<LoadedStylesheetCache>(4);
  std::vector<std::string> css;
  ASSERT_TRUE(gather(documentLinking({"a.css", "./a.css"}), options, css));
  // With no base the hrefs are used as written, so the cache cannot tell that they name the same
  // file. "./a.css" is first because "." (0x2E) sorts before "a".
  EXPECT_EQ(loader_->calls(), (std::vector<std::string>{"./a.css", "a.css"}));
}

TEST_F(GatherTest, ALaterGatheringIsServedFromTheSharedCache) {
  InlinerOptions options = optionsWith({{"a.css", "A"}, {"b.css", "B"}});
  options.cache = std::make_shared<LoadedStylesheetCache>(4);
  LinkingDocument document = documentLinking({"a.css", "b.css"});
  std::vector<std::string> first, second;
  ASSERT_TRUE(gather(document, options, first));
  ASSERT_TRUE(gather(document, options, second));
  // Two gatherings of two links ask for four texts, but the count stays at 2 because the second
  // finds both in the cache.
  EXPECT_EQ(loader_->calls().size(), 2u);
  EXPECT_EQ(joinedLines(first), "A\nB\n");
  EXPECT_EQ(second, first);
}

TEST_F(GatherTest, ASmallCacheEvictsTheLeastRecentlyUsed) {
  InlinerOptions options = optionsWith({{"a.css", "A"}, {"b.css", "B"}, {"c.css", "C"}});
  // Room for two entries, so a third distinct stylesheet has to push one out.
  options.cache = std::make_shared<LoadedStylesheetCache>(2);
  std::vector<std::string> css;
  ASSERT_TRUE(gather(documentLinking({"a.css", "b.css"}), options, css));
  // a.css is served from the cache and so becomes the most recent; c.css then evicts b.css.
  ASSERT_TRUE(gather(documentLinking({"a.css", "c.css"}), options, css));
  // The cache now holds a.css and c.css. Only b.css has to be loaded again, which makes it the
  // fourth and last call.
  ASSERT_TRUE(gather(documentLinking({"a.css", "b.css"}), options, css));
  EXPECT_EQ(loader_->calls(), (std::vector<std::string>{"a.css", "b.css", "c.css", "b.css"}));
}

TEST_F(GatherTest, APoisonedCacheLockIsNotAnInlinerError) {
  InlinerOptions options = optionsWith({{"a.css", "A"}});
  options.cache = std::make_shared<LoadedStylesheetCache>(2);
  try {
    auto entries = options.cache->lock();
    // The exception destroys `entries` while it unwinds, and leaving the lock that way marks the
    // cache as poisoned for later users.
    throw std::runtime_error("failed while holding the lock");
  } catch (const std::runtime_error&) {
  }
  std::vector<std::string> css;
  // The failure arrives as a C++ exception, not in the returned Result. The cache is consulted
  // before the loader, so no load takes place.
  EXPECT_THROW((void)gather(documentLinking({"a.css"}), options, css), CachePoisonedError);
  EXPECT_TRUE(loader_->calls().empty());
}

// Loads by asking whether the cache's lock is free at that moment.
class LockProbingLoader final : public StylesheetLoader {
 public:
  // The cache is borrowed, not owned, and must outlive every load. In the test below the options
  // hold it.
  explicit LockProbingLoader(LoadedStylesheetCache* cache) : cache_(cache) {}
  Result<std::string> load(std::string_view, const LoadContext&) const override {
    // A lock obtained here is a temporary, released when the statement ends. Keeping it until
    // load() returned would leave the cache locked when the gathering goes on to store the text.
    lockWasFree_ = cache_->tryLock().has_value();
    return std::string("x");
  }
  bool lockWasFree() const { return lockWasFree_; }

 private:
  LoadedStylesheetCache* cache_;
  // Starts as false so that the test also fails if the loader is never called.
  mutable bool lockWasFree_ = false;
};

TEST(Gather, TheCacheLockIsFreeWhileLoading) {
  InlinerOptions options;
  options.cache = std::make_shared<LoadedStylesheetCache>(2);
  auto loader = std::make_shared<LockProbingLoader>(options.cache.get());
  options.loader = loader;
  std::vector<std::string> css;
  ASSERT_TRUE(gather(documentLinking({"a.css"}), options, css));
  EXPECT_TRUE(loader->lockWasFree());
}

TEST(LinkedStylesheetHrefs, TheDistinctHrefsOfTheLinksInByteOrder) {
  // Besides the plain link to b.css, the document gets a link with no href, one whose href comes
  // before its rel, and a repeat of b.css. Two distinct hrefs remain.
  LinkingDocument document = documentLinking({"b.css"});
  addLink(document, {{QualifiedName{ns::none, atoms::rel, Atom()}, "stylesheet"}});
  addLink(document, {{QualifiedName{ns::none, atoms::href, Atom()}, "a.css"},
                     {QualifiedName{ns::none, atoms::rel, Atom()}, "stylesheet"}});
  addLink(document, {{QualifiedName{ns::none, atoms::rel, Atom()}, "stylesheet"},
                     {QualifiedName{ns::none, atoms::href, Atom()}, "b.css"}});
  EXPECT_EQ(linkedStylesheetHrefs(document.document, document.sources),
            (std::vector<std::string_view>{"a.css", "b.css"}));
}

TEST_F(GatherTest, LinksWithoutHrefAreSkipped) {
  InlinerOptions options = optionsWith({{"a.css", "A"}});
  LinkingDocument document = documentLinking({"a.css"});
  // A stylesheet link with no href is no error and adds no empty text: the result is exactly what
  // a.css gives.
  addLink(document, {{QualifiedName{ns::none, atoms::rel, Atom()}, "stylesheet"}});
  std::vector<std::string> css;
  ASSERT_TRUE(gather(document, options, css));
  EXPECT_EQ(joinedLines(css), "A\n");
}

}  // namespace
}  // namespace parvane
