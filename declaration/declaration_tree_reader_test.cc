// The checking walk over a loaded tree: which problems and which Items reach
// the caller, on which element and in which order, and what the caller's
// answer does to the walk.
#include "declaration/declaration_tree_reader.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "declaration/declaration_item.h"
#include "tests/support/files.h"
#include "xml/tree_loader.h"
#include "xml/xml_observer.h"

namespace {

// A problem as plain text and numbers. The node is turned into its name and line at once, so a
// record stays usable after the tree is freed and can be written out in an expected list.
struct Seen {
  LogKind kind;
  std::string message;
  std::string element;  // name of the offending element and its line
  bool operator==(const Seen &) const = default;
};

void PrintTo(const Seen &seen, std::ostream *out) {
  *out << static_cast<int>(seen.kind) << " " << seen.message << " @" << seen.element;
}

// Keeps each element's line beside it, for the names the test shows.
class Lines : public XmlObserver {
 public:
  // Reads what element_start stored, so it holds only for a tree that was loaded with this
  // observer.
  static guint32 of(const XmlNode *node) { return *static_cast<guint32 *>(xml_element_room(node)); }
  // Asks for room for one line number per element, the type that of() reads back.
  gsize element_room() const override { return sizeof(guint32); }
  // The text is copied first and the positions are built from the copy, so they do not depend on
  // the caller's view.
  void document_start(std::string_view text) override {
    text_ = text;
    positions_ = std::make_unique<TextPositions>(text_);
  }
  void element_start(const XmlNode *node, gsize start, gsize,
                     std::span<const gchar *const>) override {
    *static_cast<guint32 *>(xml_element_room(node)) = positions_->at(start).line;
  }

 private:
  // Declared before |positions_|, which is built from it, so it is destroyed after it.
  std::string text_;
  std::unique_ptr<TextPositions> positions_;
};

std::string shown(const XmlNode *node) {
  return std::string(node->name) + ":" + std::to_string(Lines::of(node));
}

// Answers |answer| to every problem, and notes what it is told in order.
class Recorder : public DeclarationWalk {
 public:
  // True lets the walk go on with the next Item, as a validator would; false stops it, as add mode
  // does.
  explicit Recorder(bool answer) : answer_(answer) {}
  bool problem(const DeclarationProblem &problem) override {
    // Problems go into both lists: |seen| keeps their details, |told| their place among the other
    // calls.
    seen.push_back({problem.kind, problem.message, shown(problem.node)});
    told.push_back("problem " + shown(problem.node));
    return answer_;
  }
  void declaration(const XmlNode *root) override { told.push_back("declaration " + shown(root)); }
  void item(const XmlNode *item) override { told.push_back("item " + shown(item)); }

  std::vector<Seen> seen;
  std::vector<std::string> told;

 private:
  bool answer_;
};

// Keeps the tree beyond the walk, since the handler was given pointers into it.
class TreeReaderTest : public ::testing::Test {
 protected:
  ~TreeReaderTest() override { xml_tree_free(root_); }

  // Walks |document|; the recorder answers |answer| to every problem. The
  // tree stays until the next walk.
  gboolean walk(const std::string &document, bool answer, GList **items) {
    write_file(dir_ / "f.xml", document);
    xml_tree_free(root_);
    // May end with this call: the line numbers lie in the room of the elements, not in the
    // observer.
    Lines lines;
    root_ = xml_tree_load((dir_ / "f.xml").c_str(), nullptr, &lines);
    EXPECT_NE(root_, nullptr);
    // A new recorder for each walk, so a loop over documents finds only the latest walk's notes.
    handler_ = Recorder(answer);
    return read_declaration_tree(root_, &handler_, items);
  }
  TempDir dir_;
  Recorder handler_{true};
  XmlNode *root_ = nullptr;
};

const char kSeveral[] =
    "<Declaration>\n"
    "<Item><Key Unit='W'>a</Key><Bogus/></Item>\n"
    "<Item><Key>b</Key></Item>\n"
    "<Wrong><Bogus/></Wrong>\n"
    "<Item><Tag/></Item>\n"
    "</Declaration>";

TEST_F(TreeReaderTest, GoingOnReportsTheFirstProblemOfEveryItem) {
  GList *items = reinterpret_cast<GList *>(0x1);  // must be overwritten
  EXPECT_FALSE(walk(kSeveral, true, &items));
  EXPECT_EQ(items, nullptr);
  // Each Item is told as it is judged: with its problem, or read to its end.
  EXPECT_EQ(handler_.told,
            (std::vector<std::string>{"declaration Declaration:1", "problem Key:2", "item Item:3",
                                      "problem Wrong:4", "problem Tag:5"}));
  EXPECT_EQ(handler_.seen,
            (std::vector<Seen>{
                {LogKind::kKeyAttribute,
                 "Expected attribute \"NameSpace\" or \"NiceName\", found Unit", "Key:2"},
                {LogKind::kWrongChild, "Expected Item, found Wrong", "Wrong:4"},
                {LogKind::kTagWithoutBody, "\"tag\" element has no body", "Tag:5"},
            }));
}

TEST_F(TreeReaderTest, StoppingReportsOnlyTheFirstProblem) {
  GList *items = nullptr;
  EXPECT_FALSE(walk(kSeveral, false, &items));
  EXPECT_EQ(items, nullptr);
  // Guards the access to the first element below.
  ASSERT_EQ(handler_.seen.size(), 1u);
  EXPECT_EQ(handler_.seen[0].element, "Key:2");
  EXPECT_EQ(handler_.told,
            (std::vector<std::string>{"declaration Declaration:1", "problem Key:2"}));
}

// The handler answers true, yet the walk returns before it tells of a declaration or looks at the
// children: Wrong is never reported.
TEST_F(TreeReaderTest, AWrongRootAlwaysStops) {
  EXPECT_FALSE(walk("<Declarations><Wrong/></Declarations>", true, nullptr));
  EXPECT_EQ(handler_.told, std::vector<std::string>{"problem Declarations:1"});
  EXPECT_EQ(handler_.seen,
            (std::vector<Seen>{{LogKind::kWrongRoot, "Expected Declaration, found Declarations",
                                "Declarations:1"}}));
}

// A good Key comes before the element under test, so the problem must be found on a later element,
// and a second Key is checked like the first. The documents have one line, hence ":1" for all.
TEST_F(TreeReaderTest, EveryKindOnItsElement) {
  const struct {
    const char *item;  // inside <Declaration><Item>...</Item></Declaration>
    LogKind kind;
    const char *element;
  } cases[] = {
      {"<Key Unit='W'>a</Key>", LogKind::kKeyAttribute, "Key"},
      {"<Key/>", LogKind::kKeyWithoutBody, "Key"},
      {"<Double Unit='W'/>", LogKind::kValueAttribute, "Double"},
      {"<Tag a='1'>t</Tag>", LogKind::kTagAttribute, "Tag"},
      {"<Tag> </Tag>", LogKind::kTagWithoutBody, "Tag"},
      {"<Float/>", LogKind::kUnexpectedElement, "Float"},
  };
  for (const auto &c : cases) {
    const std::string document =
        std::string("<Declaration><Item><Key>k</Key>") + c.item + "</Item></Declaration>";
    EXPECT_FALSE(walk(document, true, nullptr)) << document;
    ASSERT_EQ(handler_.seen.size(), 1u) << document;
    EXPECT_EQ(handler_.seen[0].kind, c.kind) << document;
    EXPECT_EQ(handler_.seen[0].element, std::string(c.element) + ":1") << document;
  }
}

TEST_F(TreeReaderTest, ACleanTreeGivesItsItemsOrOnlyTheVerdict) {
  const char document[] =
      "<Declaration><Item><Key>a</Key></Item><Item><Key>b</Key></Item></Declaration>";
  GList *items = nullptr;
  EXPECT_TRUE(walk(document, false, &items));
  EXPECT_TRUE(handler_.seen.empty());
  EXPECT_EQ(handler_.told,
            (std::vector<std::string>{"declaration Declaration:1", "item Item:1", "item Item:1"}));
  ASSERT_EQ(g_list_length(items), 2u);
  EXPECT_STREQ(static_cast<DeclarationItem *>(items->data)->key, "a");
  EXPECT_STREQ(static_cast<DeclarationItem *>(items->next->data)->key, "b");
  declaration_items_free(items);
  // Without a list the walk builds no items and there is nothing to free; the verdict must be the
  // same.
  EXPECT_TRUE(walk(document, false, nullptr));
}

}  // namespace
