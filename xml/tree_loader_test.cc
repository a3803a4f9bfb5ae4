// Where the loader says elements start, and why a file did not load.
#include "xml/tree_loader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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
      // Another encoding's characters: "©©" in ISO-8859-1 is two bytes, two columns.
      {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<a>\xA9\xA9<b/><c/></a>", "2:1", "2:6",
       "2:10"},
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
      // An entity declaration is shown at its "<!ENTITY", wherever it stands.
      {"<!DOCTYPE a [\n<!ENTITY e \"x\">\n]>\n<a>&e;</a>", "entity declarations are not accepted",
       "2:1"},
      {"<!DOCTYPE a [<!ELEMENT a ANY>\r\n  <!-- ä -->  <!ENTITY % p SYSTEM \"p\">]><a/>",
       "entity declarations are not accepted", "2:15"},
      {"\xEF\xBB\xBF<!DOCTYPE a [<!ENTITY e \"x\">]><a/>", "entity declarations are not accepted",
       "1:14"},
      {"<!DOCTYPE a [<!--\n\xc3\xa4 --><!ENTITY e \"x\">]><a/>",
       "entity declarations are not accepted", "2:6"},
      {"<!DOCTYPE a SYSTEM \"a.dtd\">\n<a>&e;</a>",
       "reference to an entity that is not declared in the file", "2:4"},
      {"<a>\xff</a>", "not well-formed (invalid token)", "1:4"},
      // A lone UTF-16 surrogate is refused before parsing, at its place:
      // "<a>", U+D800, "</a>" with a byte order mark; a pair is one column and
      // CR LF one line end; a high surrogate at the very end; a lone low one.
      {std::string("\xFF\xFE<\0a\0>\0\x00\xD8<\0/\0a\0>\0", 18),
       "UTF-16 surrogate without its partner", "1:4"},
      {std::string("\0<\0a\0>\0\r\0\n\xD8\x3D\xDC\xA1\0x\xDC\x00\0<\0/\0a\0>", 26),
       "UTF-16 surrogate without its partner", "2:3"},
      {std::string("<\0a\0/\0>\0\n\0\x3D\xD8", 12), "UTF-16 surrogate without its partner", "2:1"},
  };
  for (const auto &c : cases) {
    XmlLoadError error;
    EXPECT_EQ(xml_tree_load(put(c.document).c_str(), XmlPositions::kRecord, &error), nullptr)
        << c.document;
    EXPECT_EQ(error.reason, c.reason) << c.document;
    EXPECT_EQ(at(error.position), c.where) << c.document;
  }
}

const XmlAttribute *attribute(const XmlNode *node, guint index) {
  return static_cast<const XmlAttribute *>(g_list_nth_data(node->attributes, index));
}

// A prefix names no namespace by itself: the URI it is bound to does.
TEST_F(TreeLoaderTest, AttributesKnowTheirNamespaceByItsUri) {
  Tree tree{xml_tree_load(
      put("<a xmlns:s='urn:s' xmlns:xsi='urn:other' s:x='1' xsi:y='2' z='3'/>").c_str(),
      XmlPositions::kRecord, nullptr)};
  ASSERT_NE(tree.root, nullptr);
  EXPECT_STREQ(attribute(tree.root, 0)->name, "s:x");
  EXPECT_STREQ(xml_attribute_namespace(attribute(tree.root, 0)), "urn:s");
  EXPECT_STREQ(attribute(tree.root, 1)->name, "xsi:y");
  EXPECT_STREQ(xml_attribute_namespace(attribute(tree.root, 1)), "urn:other");
  EXPECT_EQ(xml_attribute_namespace(attribute(tree.root, 2)), nullptr);
}

// White space written as a reference or in CDATA is trimmed all the same; the
// tree tells where that happened.
TEST_F(TreeLoaderTest, TellsWhereProtectedWhiteSpaceWasTrimmed) {
  const struct {
    const char *body;  // inside <a><b>...</b></a>
    bool trimmed;
  } cases[] = {
      {"x", false},
      {"  x\n ", false},
      {"&#x20;x", true},
      {"x&#32;", true},
      {"x&#9;\n", true},
      {"&#10;", true},
      {"<![CDATA[ x]]>", true},
      {"<![CDATA[x ]]>", true},
      {"<![CDATA[x]]> ", false},
      {"x&#x20;y", false},         // inside the text: kept
      {"<![CDATA[x y]]>", false},  // inside the text: kept
      {"&#xA0;x&amp;", false},     // no XML white space
      {" <![CDATA[x]]>&#x41;", false},
  };
  for (const auto &c : cases) {
    const std::string document = std::string("<a>\n <b>") + c.body + "</b>\n</a>";
    Tree tree{xml_tree_load(put(document).c_str(), XmlPositions::kRecord, nullptr)};
    ASSERT_NE(tree.root, nullptr) << document;
    EXPECT_EQ(xml_tree_trimmed_protected_space(tree.root, child(tree.root, 0)), c.trimmed)
        << document;
    EXPECT_FALSE(xml_tree_trimmed_protected_space(tree.root, tree.root)) << document;
  }
}

// In UTF-16, a reference is known by its '&' unit, not by a byte of another
// character: U+2620 starts with the byte of '&' in either order.
TEST_F(TreeLoaderTest, TellsProtectedWhiteSpaceInUtf16) {
  const struct {
    const char *body;
    bool trimmed;
  } cases[] = {
      {"\xE2\x98\xA0 ", false},
      {"&#x20;\xE2\x98\xA0", true},
      {"x&#32;", true},
  };
  for (const char *encoding : {"UTF-16LE", "UTF-16BE"}) {
    for (const auto &c : cases) {
      const std::string text = std::string("<a><b>") + c.body + "</b></a>";
      gsize length = 0;
      g_autofree gchar *wide =
          g_convert(text.c_str(), -1, encoding, "UTF-8", nullptr, &length, nullptr);
      ASSERT_NE(wide, nullptr);
      Tree tree{
          xml_tree_load(put(std::string(wide, length)).c_str(), XmlPositions::kRecord, nullptr)};
      ASSERT_NE(tree.root, nullptr) << encoding << " " << c.body;
      EXPECT_EQ(xml_tree_trimmed_protected_space(tree.root, child(tree.root, 0)), c.trimmed)
          << encoding << " " << c.body;
    }
  }
}

TEST_F(TreeLoaderTest, TellsTheByteOrderMarkAndTheDeclaredEncoding) {
  const struct {
    std::string document;
    bool mark;
    const char *declared;
  } cases[] = {
      {"<a/>", false, nullptr},
      {"\xEF\xBB\xBF<a/>", true, nullptr},
      {"<?xml version='1.0'?><a/>", false, nullptr},
      {"\xEF\xBB\xBF<?xml version='1.0' encoding='ISO-8859-1'?><a/>", true, "ISO-8859-1"},
      {"<?xml version='1.0' encoding='utf-8'?><a/>", false, "utf-8"},
  };
  for (const auto &c : cases) {
    Tree tree{xml_tree_load(put(c.document).c_str(), XmlPositions::kRecord, nullptr)};
    ASSERT_NE(tree.root, nullptr) << c.document;
    XmlEncodingFacts facts = xml_tree_encoding(tree.root);
    EXPECT_EQ(facts.utf8_byte_order_mark, c.mark) << c.document;
    EXPECT_STREQ(facts.declared, c.declared) << c.document;
  }
}

// Each comment with where it begins and the element it stands directly before.
TEST_F(TreeLoaderTest, CommentsKnowTheElementTheyStandBefore) {
  Tree tree{xml_tree_load(put("<!-- p -->\n<a>\n"
                              "  <!--1--> <!-- 2 --><?pi?>\n  <b/>\n"
                              "  <!--3-->x<c/>\n"
                              "  <c><!--4--></c>\n"
                              "  <d>\xc3\xa4<!--5--><e/></d>\n"
                              "</a>\n<!-- after -->")
                              .c_str(),
                          XmlPositions::kRecord, nullptr)};
  ASSERT_NE(tree.root, nullptr);
  const XmlNode *b = child(tree.root, 0);
  const XmlNode *e = child(child(tree.root, 3), 0);
  const struct {
    const char *text, *at;
    const XmlNode *before;
  } expected[] = {
      {" p ", "1:1", tree.root},   {"1", "3:3", b},       {" 2 ", "3:12", b},
      {"3", "5:3", nullptr},       {"4", "6:6", nullptr}, {"5", "7:7", e},
      {" after ", "9:1", nullptr},
  };
  std::span<const XmlComment> comments = xml_tree_comments(tree.root);
  ASSERT_EQ(comments.size(), std::size(expected));
  for (std::size_t i = 0; i < comments.size(); ++i) {
    EXPECT_STREQ(comments[i].text, expected[i].text) << i;
    EXPECT_EQ(at(comments[i].position), expected[i].at) << i;
    EXPECT_EQ(comments[i].before, expected[i].before) << i;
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

// The loader keeps the parser of a small file for the next one: whatever the
// last file did (fail, be refused, declare another encoding, be large), the
// next is read afresh, with positions counted from its own start.
TEST_F(TreeLoaderTest, EachFileIsReadAfreshWhateverCameBefore) {
  const std::string large_body(std::size_t{100} * 1024, 'x');
  const struct {
    std::string document;
    const char *reason;  // why it fails, or NULL when it loads
  } files[] = {
      {"<a>\n  <b>\n</a>", "mismatched tag"},
      {"\n\n<a>\n<b/></a>", nullptr},
      {"<!DOCTYPE a [\n<!ENTITY e \"x\">\n]>\n<a>&e;</a>", "entity declarations are not accepted"},
      {"\n\n<a>\n<b/></a>", nullptr},
      {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n\n<a>\n<b>\xE9</b></a>", nullptr},
      {"\n\n<a>\n<b>\xC3\xA9</b></a>", nullptr},
      {"\n\n<a>\n<b>" + large_body + "</b></a>", nullptr},
      {"\n\n<a>\n<b/></a>", nullptr},
      {"<a>", "no element found"},
      {"\n\n<a>\n<b/></a>", nullptr},
  };
  for (const auto &f : files) {
    XmlLoadError error;
    Tree tree{xml_tree_load(put(f.document).c_str(), XmlPositions::kRecord, &error)};
    if (f.reason != nullptr) {
      EXPECT_EQ(tree.root, nullptr) << f.document;
      EXPECT_EQ(error.reason, f.reason) << f.document;
      continue;
    }
    ASSERT_NE(tree.root, nullptr) << f.document << ": " << error.reason;
    EXPECT_EQ(at(tree.root), "3:1") << f.document;
    EXPECT_EQ(at(child(tree.root, 0)), "4:1") << f.document;
    const char *body = child(tree.root, 0)->body;
    if (f.document.find("\xC3\xA9") != std::string::npos ||
        f.document.find('\xE9') != std::string::npos) {
      EXPECT_STREQ(body, "\xC3\xA9") << f.document;  // é in UTF-8 from either encoding
    }
  }
}

// Names are stored once per document, in a table with a bound: past it, and
// on the way there, every element and attribute keeps its own name.
TEST_F(TreeLoaderTest, ManyDistinctNamesKeepTheirNames) {
  constexpr int kNames = 5000;
  std::string document = "<root>";
  for (int i = 0; i < kNames; ++i) {
    const std::string n = std::to_string(i);
    for (const std::string &part :
         {"<e" + n, " a" + n, "=\"v" + n, std::string("\"/><same b=\"\"/>")})
      document += part;
  }
  document += "</root>";
  Tree tree{xml_tree_load(put(document).c_str(), XmlPositions::kSkip, nullptr)};
  ASSERT_NE(tree.root, nullptr);
  ASSERT_EQ(g_list_length(tree.root->children), guint{2 * kNames});
  int i = 0;
  for (GList *c = tree.root->children; c != nullptr; c = c->next->next, ++i) {
    const std::string n = std::to_string(i);
    const auto *element = static_cast<const XmlNode *>(c->data);
    const auto *attribute = static_cast<const XmlAttribute *>(element->attributes->data);
    ASSERT_EQ(element->name, "e" + n);
    ASSERT_EQ(attribute->name, "a" + n);
    ASSERT_EQ(attribute->value, "v" + n);
    const auto *same = static_cast<const XmlNode *>(c->next->data);
    ASSERT_STREQ(same->name, "same");
    ASSERT_STREQ(static_cast<const XmlAttribute *>(same->attributes->data)->name, "b");
    ASSERT_EQ(c->next->prev, c);  // a list GLib's own functions can walk both ways
  }
}

// Every element's position, in document order.
void walk_positions(const XmlNode *node, std::vector<std::string> *out) {
  out->push_back(std::string(node->name) + "@" + at(node));
  for (GList *c = node->children; c != nullptr; c = c->next) {
    walk_positions(static_cast<const XmlNode *>(c->data), out);
  }
}

// The positions of a UTF-8 text with line feeds alone are counted by the
// loader itself, those of any other text by the parser: the same document in
// UTF-8 and in UTF-16 puts every element at the same line and column.
TEST_F(TreeLoaderTest, Utf8PositionsAreTheParsersOwn) {
  const std::string documents[] = {
      "<a>\n <b/>\n\t<c x='1\n2'/>\n<d>\n\n</d>\n\n<e/></a>",
      std::string("<a><!-- \u00e4\n\u20ac --><b>\u00df<c/></b><?pi \n?>") +
          "<![CDATA[\n\u00e9\n]]><d y=\"&#10;\u00f6\"/></a>",
      "\n\n<a>\u4e2d\u6587<b/>\u00e9\u00e9\u00e9<c/>\n\u00e9<d/></a>",
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<a>\u00e9\n  <b/></a>",
      "<a>\n <b/>\r\n\t<c x='1\n2'/>\r<d>\r\n\r\n</d>\n\r<e/></a>",  // CRs: the parser counts
  };
  for (const std::string &utf8 : documents) {
    std::vector<std::string> counted, parsers;
    Tree own{xml_tree_load(put(utf8).c_str(), XmlPositions::kRecord, nullptr)};
    ASSERT_NE(own.root, nullptr) << utf8;
    walk_positions(own.root, &counted);
    std::string declared = utf8;
    if (size_t at = declared.find("utf-8"); at != std::string::npos)
      declared.replace(at, 5, "UTF-16");
    gsize length = 0;
    g_autofree gchar *wide =
        g_convert(declared.c_str(), -1, "UTF-16LE", "UTF-8", nullptr, &length, nullptr);
    ASSERT_NE(wide, nullptr);
    XmlLoadError error;
    Tree theirs{xml_tree_load(put("\xFF\xFE" + std::string(wide, length)).c_str(),
                              XmlPositions::kRecord, &error)};
    ASSERT_NE(theirs.root, nullptr) << utf8 << ": " << error.reason;
    walk_positions(theirs.root, &parsers);
    EXPECT_EQ(counted, parsers) << utf8;
  }
}

}  // namespace
