// What the validator learns of a file beside its tree: protected white space
// that the loader trimmed, the element each comment stands before, the
// namespaces of attributes.
#include "validate/document_facts.h"

#include <gtest/gtest.h>

#include <string>

#include "xml/tree_loader.h"

namespace {

struct Loaded {
  explicit Loaded(const std::string &document)
      : root(xml_tree_load_text(document, nullptr, &facts)) {
    EXPECT_NE(root, nullptr) << document;
  }
  ~Loaded() { xml_tree_free(root); }
  Loaded(const Loaded &) = delete;
  Loaded &operator=(const Loaded &) = delete;
  DocumentFacts facts;
  XmlNode *root;
};

const XmlNode *child(const XmlNode *node, guint index) {
  return static_cast<const XmlNode *>(g_list_nth_data(node->children, index));
}

std::string at(const XmlPosition &p) {
  return std::to_string(p.line) + ":" + std::to_string(p.column);
}

// White space written as a reference or in CDATA is trimmed all the same; the
// facts tell where that happened.
TEST(DocumentFacts, TellWhereProtectedWhiteSpaceWasTrimmed) {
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
      {"x<c/>&#32;", true},  // after a child element, in the same body
      {"&#32;<c/>x", true},
  };
  for (const auto &c : cases) {
    const std::string document = std::string("<a>\n <b>") + c.body + "</b>\n</a>";
    Loaded loaded(document);
    ASSERT_NE(loaded.root, nullptr);
    EXPECT_EQ(DocumentFacts::of(child(loaded.root, 0)).trimmed_protected_space, c.trimmed)
        << document;
    EXPECT_FALSE(DocumentFacts::of(loaded.root).trimmed_protected_space) << document;
  }
}

// Each comment with where it begins and the element it stands directly before.
TEST(DocumentFacts, CommentsKnowTheElementTheyStandBefore) {
  Loaded loaded(
      "<!-- p -->\n<a>\n"
      "  <!--1--> <!-- 2 --><?pi?>\n  <b/>\n"
      "  <!--3-->x<c/>\n"
      "  <c><!--4--></c>\n"
      "  <d>\xc3\xa4<!--5--><e/></d>\n"
      "  <!--6-->&#x20;<![CDATA[]]><![CDATA[ ]]><f/>\n"
      "</a>\n<!-- after -->");
  ASSERT_NE(loaded.root, nullptr);
  const XmlNode *root = loaded.root;
  const XmlNode *b = child(root, 0);
  const XmlNode *e = child(child(root, 3), 0);
  const XmlNode *f = child(root, 4);
  const struct {
    const char *text, *at;
    const XmlNode *before;
  } expected[] = {
      {" p ", "1:1", root},  {"1", "3:3", b}, {" 2 ", "3:12", b}, {"3", "5:3", nullptr},
      {"4", "6:6", nullptr}, {"5", "7:7", e}, {"6", "8:3", f},    {" after ", "10:1", nullptr},
  };
  std::span<const CommentFacts> comments = loaded.facts.comments();
  ASSERT_EQ(comments.size(), std::size(expected));
  for (std::size_t i = 0; i < comments.size(); ++i) {
    EXPECT_EQ(comments[i].text, expected[i].text) << i;
    EXPECT_EQ(at(loaded.facts.position(comments[i].start)), expected[i].at) << i;
    EXPECT_EQ(comments[i].before, expected[i].before) << i;
  }
}

const XmlAttribute *attribute(const XmlNode *node, guint index) {
  return static_cast<const XmlAttribute *>(g_list_nth_data(node->attributes, index));
}

// A prefix names no namespace by itself: the URI it is bound to does.
TEST(DocumentFacts, AttributesKnowTheirNamespaceByItsUri) {
  Loaded loaded(
      "<a xmlns:s='urn:s' xmlns:xsi='urn:other' s:x='1' xsi:y='2' z='3'><b s:w='4'/></a>");
  ASSERT_NE(loaded.root, nullptr);
  EXPECT_STREQ(attribute(loaded.root, 0)->name, "s:x");
  EXPECT_STREQ(loaded.facts.attribute_namespace(attribute(loaded.root, 0)), "urn:s");
  EXPECT_STREQ(attribute(loaded.root, 1)->name, "xsi:y");
  EXPECT_STREQ(loaded.facts.attribute_namespace(attribute(loaded.root, 1)), "urn:other");
  EXPECT_EQ(loaded.facts.attribute_namespace(attribute(loaded.root, 2)), nullptr);
  EXPECT_STREQ(loaded.facts.attribute_namespace(attribute(child(loaded.root, 0), 0)), "urn:s");
}

// Where each element's tags and body stand, for the ranges an editor shows.
TEST(DocumentFacts, ElementsKnowWhereTheirTagsAndBodyEnd) {
  Loaded loaded("<a>\n  <b x='1'>text</b>\n  <c/>\n</a>");
  ASSERT_NE(loaded.root, nullptr);
  const ElementFacts &b = DocumentFacts::of(child(loaded.root, 0));
  EXPECT_EQ(at(loaded.facts.position(b.start)), "2:3");
  EXPECT_EQ(at(loaded.facts.position(b.tag_end)), "2:12");
  EXPECT_EQ(at(loaded.facts.position(b.body_end)), "2:16");
  EXPECT_EQ(at(loaded.facts.position(b.end)), "2:20");
  const ElementFacts &c = DocumentFacts::of(child(loaded.root, 1));
  EXPECT_EQ(at(loaded.facts.position(c.start)), "3:3");
  EXPECT_EQ(at(loaded.facts.position(c.tag_end)), "3:7");
  EXPECT_EQ(at(loaded.facts.position(c.body_end)), "3:7");
  EXPECT_EQ(at(loaded.facts.position(c.end)), "3:7");
  EXPECT_EQ(at(loaded.facts.position(DocumentFacts::of(loaded.root).end)), "4:5");
}

// In a one-byte encoding every byte is a column, those that would continue a
// UTF-8 character too.
TEST(DocumentFacts, PositionsCountTheDeclaredEncodingsCharacters) {
  Loaded loaded("<?xml version='1.0' encoding='ISO-8859-1'?>\n<a>\xA9\xA9<b/></a>");
  ASSERT_NE(loaded.root, nullptr);
  EXPECT_EQ(at(loaded.facts.position(DocumentFacts::of(child(loaded.root, 0)).start)), "2:6");
}

TEST(DocumentFacts, TellTheByteOrderMarkAndTheDeclaredEncoding) {
  const struct {
    std::string document;
    bool mark;
    const char *declared;
  } cases[] = {
      {"<a/>", false, ""},
      {"\xEF\xBB\xBF<a/>", true, ""},
      {"\xEF\xBB\xBF<?xml version='1.0' encoding='ISO-8859-1'?><a/>", true, "ISO-8859-1"},
      {"<?xml version='1.0' encoding='utf-8'?><a/>", false, "utf-8"},
  };
  for (const auto &c : cases) {
    Loaded loaded(c.document);
    EXPECT_EQ(loaded.facts.utf8_byte_order_mark(), c.mark) << c.document;
    EXPECT_EQ(loaded.facts.declared_encoding(), c.declared) << c.document;
  }
}

}  // namespace
