// The checking walk over a loaded tree: which problems reach the handler, on
// which element, and what the handler's answer does to the walk.
#include "declaration/declaration_tree_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "declaration/declaration_item.h"
#include "tests/support/files.h"
#include "xml/tree_loader.h"

namespace {

struct Seen {
  LogKind kind;
  std::string message;
  std::string element;  // name of the offending element and its line
  bool operator==(const Seen &) const = default;
};

void PrintTo(const Seen &seen, std::ostream *out) {
  *out << static_cast<int>(seen.kind) << " " << seen.message << " @" << seen.element;
}

struct Handler {
  gboolean answer;
  std::vector<Seen> seen;
};

gboolean record(const DeclarationProblem *problem, gpointer data) {
  auto *handler = static_cast<Handler *>(data);
  handler->seen.push_back({problem->kind, problem->message,
                           std::string(problem->node->name) + ":" +
                               std::to_string(xml_node_position(problem->node).line)});
  return handler->answer;
}

class TreeReaderTest : public ::testing::Test {
 protected:
  ~TreeReaderTest() override { xml_tree_free(root_); }

  // Walks |document|; the handler answers |answer| to every problem. The tree
  // stays until the next walk.
  gboolean walk(const std::string &document, gboolean answer, GList **items) {
    write_file(dir_ / "f.xml", document);
    xml_tree_free(root_);
    root_ = xml_tree_load((dir_ / "f.xml").c_str(), XmlPositions::kRecord, nullptr);
    EXPECT_NE(root_, nullptr);
    handler_ = {answer, {}};
    return read_declaration_tree(root_, record, &handler_, items);
  }
  TempDir dir_;
  Handler handler_;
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
  EXPECT_FALSE(walk(kSeveral, TRUE, &items));
  EXPECT_EQ(items, nullptr);
  EXPECT_EQ(handler_.seen,
            (std::vector<Seen>{
                {LogKind::kKeyAttribute,
                 "Expected attribute \"NameSpace\" or \"NiceName\", found Unit", "Key:2"},
                {LogKind::kUnexpectedItem, "Expected Item, found Wrong", "Wrong:4"},
                {LogKind::kTagWithoutBody, "\"tag\" element has no body", "Tag:5"},
            }));
}

TEST_F(TreeReaderTest, StoppingReportsOnlyTheFirstProblem) {
  GList *items = nullptr;
  EXPECT_FALSE(walk(kSeveral, FALSE, &items));
  EXPECT_EQ(items, nullptr);
  ASSERT_EQ(handler_.seen.size(), 1u);
  EXPECT_EQ(handler_.seen[0].element, "Key:2");
}

TEST_F(TreeReaderTest, AWrongRootAlwaysStops) {
  EXPECT_FALSE(walk("<Declarations><Wrong/></Declarations>", TRUE, nullptr));
  EXPECT_EQ(handler_.seen,
            (std::vector<Seen>{{LogKind::kUnexpectedRoot,
                                "Expected Declaration, found Declarations", "Declarations:1"}}));
}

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
    EXPECT_FALSE(walk(document, TRUE, nullptr)) << document;
    ASSERT_EQ(handler_.seen.size(), 1u) << document;
    EXPECT_EQ(handler_.seen[0].kind, c.kind) << document;
    EXPECT_EQ(handler_.seen[0].element, std::string(c.element) + ":1") << document;
  }
}

TEST_F(TreeReaderTest, ACleanTreeGivesItsItemsOrOnlyTheVerdict) {
  const char document[] =
      "<Declaration><Item><Key>a</Key></Item><Item><Key>b</Key></Item></Declaration>";
  GList *items = nullptr;
  EXPECT_TRUE(walk(document, FALSE, &items));
  EXPECT_TRUE(handler_.seen.empty());
  ASSERT_EQ(g_list_length(items), 2u);
  EXPECT_STREQ(static_cast<DeclarationItem *>(items->data)->key, "a");
  EXPECT_STREQ(static_cast<DeclarationItem *>(items->next->data)->key, "b");
  declaration_items_free(items);
  EXPECT_TRUE(walk(document, FALSE, nullptr));
}

}  // namespace
