// Where the loader says elements start, and why a file did not load.
#include "xml/tree_loader.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/files.h"

namespace {

struct Tree {
  XmlNode *root;
  ~Tree() { xml_tree_free(root); }
};

const XmlNode *child(const XmlNode *node, guint index) {
  return static_cast<const XmlNode *>(g_list_nth_data(node->children, index));
}

std::string at(const XmlNode *node) {
  XmlPosition p = xml_node_position(node);
  return std::to_string(p.line) + ":" + std::to_string(p.column);
}

std::string at(const XmlPosition &p) {
  return std::to_string(p.line) + ":" + std::to_string(p.column);
}

class TreeLoaderTest : public ::testing::Test {
 protected:
  std::string put(const std::string &contents) {
    write_file(dir_ / "f.xml", contents);
    return dir_ / "f.xml";
  }
  TempDir dir_;
};

TEST_F(TreeLoaderTest, PositionsAreTheStartTagsInCharacters) {
  const struct {
    std::string document;
    const char *root, *first, *second;  // positions of the root and its first two children
  } cases[] = {
      {"<a><b/><c/></a>", "1:1", "1:4", "1:8"},
      {"<?xml version=\"1.0\"?>\n<a>\n  <b/>\n\t<c/>\n</a>", "2:1", "3:3", "4:2"},
      {"<a>\r\n<b/>\r<c/></a>", "1:1", "2:1", "3:1"},        // CR LF and CR end lines too
      {"\xEF\xBB\xBF<a><b/><c/></a>", "1:1", "1:4", "1:8"},  // the byte order mark is no column
      {"<a x=\"äöü€💡\"><b/><c/></a>", "1:1", "1:14", "1:18"},
      {"<a><!-- ä --><b>ß<d/></b><c/></a>", "1:1", "1:14", "1:26"},
  };
  for (const auto &c : cases) {
    Tree tree{xml_tree_load(put(c.document).c_str(), XmlPositions::kRecord, nullptr)};
    ASSERT_NE(tree.root, nullptr) << c.document;
    EXPECT_EQ(at(tree.root), c.root) << c.document;
    EXPECT_EQ(at(child(tree.root, 0)), c.first) << c.document;
    EXPECT_EQ(at(child(tree.root, 1)), c.second) << c.document;
  }
}

TEST_F(TreeLoaderTest, Utf16ColumnsCountCharacters) {
  // "<a>é<b/></a>" in UTF-16LE with its byte order mark.
  const std::string text = "<a>\xC3\xA9<b/></a>";
  gsize length = 0;
  g_autofree gchar *wide =
      g_convert(text.c_str(), -1, "UTF-16LE", "UTF-8", nullptr, &length, nullptr);
  std::string contents = "\xFF\xFE" + std::string(wide, length);
  XmlLoadError error;
  Tree tree{xml_tree_load(put(contents).c_str(), XmlPositions::kRecord, &error)};
  ASSERT_NE(tree.root, nullptr) << error.reason << " at " << at(error.position);
  EXPECT_EQ(at(child(tree.root, 0)), "1:5");
}

TEST_F(TreeLoaderTest, PositionsAreKeptOnlyWhenAskedFor) {
  const std::string path = put("<a>\n<b/></a>");
  Tree without{xml_tree_load(path.c_str(), XmlPositions::kSkip, nullptr)};
  ASSERT_NE(without.root, nullptr);
  EXPECT_FALSE(xml_tree_has_positions(without.root));
  Tree with{xml_tree_load(path.c_str(), XmlPositions::kRecord, nullptr)};
  ASSERT_NE(with.root, nullptr);
  EXPECT_TRUE(xml_tree_has_positions(with.root));
  EXPECT_EQ(at(child(with.root, 0)), "2:1");
}

TEST_F(TreeLoaderTest, FailuresSayWhyAndWhere) {
  const struct {
    std::string document;
    const char *reason, *where;
  } cases[] = {
      {"", "no element found", "1:1"},
      {"<a>\n  <b>\n</a>", "mismatched tag", "3:3"},
      {"<a>\n</a>\n<b/>", "junk after document element", "3:1"},
      {"<a x='1' x='2'/>", "duplicate attribute", "1:10"},
      {"<a>&nope;</a>", "undefined entity", "1:4"},
      {"<!DOCTYPE a [\n<!ENTITY e \"x\">\n]>\n<a>&e;</a>", "entity declarations are not accepted",
       "2:12"},
      {"<!DOCTYPE a SYSTEM \"a.dtd\">\n<a>&e;</a>",
       "reference to an entity that is not declared in the file", "2:4"},
      {"<a>\xff</a>", "not well-formed (invalid token)", "1:4"},
      // A lone UTF-16 surrogate ("<a>", U+D800, "</a>") is refused before parsing.
      {std::string("\xFF\xFE<\0a\0>\0\x00\xD8<\0/\0a\0>\0", 18),
       "UTF-16 surrogate without its partner", "0:0"},
  };
  for (const auto &c : cases) {
    XmlLoadError error;
    EXPECT_EQ(xml_tree_load(put(c.document).c_str(), XmlPositions::kRecord, &error), nullptr)
        << c.document;
    EXPECT_EQ(error.reason, c.reason) << c.document;
    EXPECT_EQ(at(error.position), c.where) << c.document;
  }
}

TEST_F(TreeLoaderTest, FilesThatCannotBeReadSayTheSystemsReason) {
  XmlLoadError missing;
  EXPECT_EQ(xml_tree_load((dir_ / "missing.xml").c_str(), XmlPositions::kRecord, &missing),
            nullptr);
  EXPECT_EQ(missing.reason, "No such file or directory");
  EXPECT_EQ(at(missing.position), "0:0");
  XmlLoadError directory;
  EXPECT_EQ(xml_tree_load(dir_.path().c_str(), XmlPositions::kRecord, &directory), nullptr);
  EXPECT_EQ(directory.reason, "not a regular file");
}

}  // namespace
