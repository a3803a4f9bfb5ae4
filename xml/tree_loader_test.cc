// What the loader tells an observer of a document (where markup stands, how
// text is written, the comments, the encoding), why a file did not load, and
// that a text in memory loads as the same bytes in a file do.
#include "xml/tree_loader.h"

#include <gtest/gtest.h>

#include <expat.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "xml/xml_observer.h"

namespace {

struct Tree {
  XmlNode *root;
  ~Tree() { xml_tree_free(root); }
};

const XmlNode *child(const XmlNode *node, guint index) {
  return static_cast<const XmlNode *>(g_list_nth_data(node->children, index));
}

std::string at(const XmlPosition &p) {
  return std::to_string(p.line) + ":" + std::to_string(p.column);
}

// Notes everything it is told, one line each, with places as lines and
// columns, and keeps each element's start in the room beside it.
class Recorder : public XmlObserver {
 public:
  static std::string start_of(const XmlNode *node) {
    return at(*static_cast<const XmlPosition *>(xml_element_room(node)));
  }

  gsize element_room() const override { return sizeof(XmlPosition); }
  void document_start(std::string_view text) override {
    text_ = text;
    positions_ = std::make_unique<TextPositions>(text_);
    told.push_back(text_.rfind("\xEF\xBB\xBF", 0) == 0 ? "start, mark" : "start");
  }
  void xml_declaration(const gchar *encoding) override {
    positions_->set_encoding(encoding);
    told.push_back(std::string("declaration ") + (encoding != nullptr ? encoding : "(none)"));
  }
  void element_start(const XmlNode *node, gsize start, gsize tag_end,
                     std::span<const gchar *const> uris) override {
    auto *room = static_cast<XmlPosition *>(xml_element_room(node));
    EXPECT_EQ(room->line, 0u) << "the room comes zeroed";
    *room = positions_->at(start);
    std::string line = std::string("<") + node->name + " " + place(start) + "-" + place(tag_end);
    for (const gchar *uri : uris) line += std::string(" ") + (uri != nullptr ? uri : "-");
    told.push_back(line);
  }
  void element_end(const XmlNode *node, gsize body_end, gsize end) override {
    told.push_back(std::string("/") + node->name + " " + place(body_end) + "-" + place(end) + " " +
                   (node->body != nullptr ? node->body : "(no body)"));
  }
  void text(const XmlNode *element, std::string_view text, XmlTextKind kind,
            gsize body_offset) override {
    static const char *const kKinds[] = {"text", "cdata", "reference"};
    told.push_back(std::string(kKinds[static_cast<int>(kind)]) + " [" + std::string(text) +
                   "] in " + element->name + " at " + std::to_string(body_offset));
  }
  void comment(const gchar *text, gsize start) override {
    told.push_back("comment " + place(start) + " [" + text + "]");
  }

  std::vector<std::string> told;

 private:
  std::string place(gsize offset) const { return at(positions_->at(offset)); }
  std::string text_;
  std::unique_ptr<TextPositions> positions_;
};

class TreeLoaderTest : public ::testing::Test {
 protected:
  std::string put(const std::string &contents) {
    write_file(dir_ / "f.xml", contents);
    return dir_ / "f.xml";
  }
  TempDir dir_;
};

std::string utf16(const std::string &utf8, const char *encoding) {
  gsize length = 0;
  g_autofree gchar *wide =
      g_convert(utf8.c_str(), -1, encoding, "UTF-8", nullptr, &length, nullptr);
  EXPECT_NE(wide, nullptr) << utf8;
  return wide != nullptr ? std::string(wide, length) : std::string();
}

// In order: plain white space before an element's body starts is the one
// thing left untold.
TEST_F(TreeLoaderTest, TellsTheObserverTheDocumentInOrder) {
  Recorder recorder;
  Tree tree{
      xml_tree_load_text("<?xml version='1.0' encoding='UTF-8'?>\n"
                         "<!-- c -->\n<a xmlns:s='urn:s' s:x='1' y='2'>\n"
                         "  <b>t&amp;<![CDATA[ d ]]></b><e/>\n</a>",
                         nullptr, &recorder)};
  ASSERT_NE(tree.root, nullptr);
  EXPECT_EQ(recorder.told, (std::vector<std::string>{
                               "start",
                               "declaration UTF-8",
                               "comment 2:1 [ c ]",
                               "<a 3:1-3:34 urn:s -",
                               "<b 4:3-4:6",
                               "text [t] in b at 0",
                               "reference [&] in b at 1",
                               "cdata [ d ] in b at 2",
                               "/b 4:27-4:31 t& d",
                               "<e 4:31-4:35",
                               "/e 4:35-4:35 (no body)",
                               "/a 5:1-5:5 (no body)",
                           }));
}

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
      // In UTF-16 with its byte order mark: é one column, 💡 (a pair) one.
      {"\xFF\xFE" + utf16("<a>\xC3\xA9<b/>\xF0\x9F\x92\xA1<c/></a>", "UTF-16LE"), "1:1", "1:5",
       "1:10"},
  };
  for (const auto &c : cases) {
    Recorder recorder;
    Tree tree{xml_tree_load(put(c.document).c_str(), nullptr, &recorder)};
    ASSERT_NE(tree.root, nullptr) << c.document;
    EXPECT_EQ(Recorder::start_of(tree.root), c.root) << c.document;
    EXPECT_EQ(Recorder::start_of(child(tree.root, 0)), c.first) << c.document;
    EXPECT_EQ(Recorder::start_of(child(tree.root, 1)), c.second) << c.document;
  }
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
      {"<?xml version='1.0' encoding='ISO-8859-1'?>\n<!DOCTYPE a [<!--\xA9--><!ENTITY e "
       "\"x\">]><a/>",
       "entity declarations are not accepted", "2:22"},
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
    for (const bool in_memory : {false, true}) {
      XmlLoadError error;
      Recorder recorder;
      XmlNode *root = in_memory ? xml_tree_load_text(c.document, &error, &recorder)
                                : xml_tree_load(put(c.document).c_str(), &error);
      EXPECT_EQ(root, nullptr) << c.document;
      EXPECT_EQ(error.reason, c.reason) << c.document;
      EXPECT_EQ(at(error.position), c.where) << c.document << (in_memory ? " (in memory)" : "");
    }
  }
}

// White space written as a reference or in CDATA is told as such, with where
// it goes in the body (its bytes in UTF-8, whatever the file's encoding); in
// UTF-16
// a reference is known by its '&' unit, not by a byte of another character:
// U+2620 starts with the byte of '&' in either order, U+2600 ends with it.
TEST_F(TreeLoaderTest, TellsHowTextIsWritten) {
  const std::string body = "\xE2\x98\xA0&#x20;\xE2\x98\x80<![CDATA[ ]]>";
  const std::vector<std::string> told = {"text [\xE2\x98\xA0] in a at 0", "reference [ ] in a at 3",
                                         "text [\xE2\x98\x80] in a at 4", "cdata [ ] in a at 7"};
  for (const char *encoding : {"UTF-8", "UTF-16LE", "UTF-16BE"}) {
    const std::string text = std::string("<a>") + body + "</a>";
    const std::string document = std::string(encoding) == "UTF-8" ? text : utf16(text, encoding);
    Recorder recorder;
    Tree tree{xml_tree_load(put(document).c_str(), nullptr, &recorder)};
    ASSERT_NE(tree.root, nullptr) << encoding;
    std::vector<std::string> texts;
    for (const std::string &line : recorder.told) {
      if (line.rfind("text", 0) == 0 || line.rfind("reference", 0) == 0 ||
          line.rfind("cdata", 0) == 0)
        texts.push_back(line);
    }
    EXPECT_EQ(texts, told) << encoding;
  }
}

TEST_F(TreeLoaderTest, TellsTheByteOrderMarkAndTheDeclaredEncoding) {
  const struct {
    std::string document;
    std::vector<std::string> told;
  } cases[] = {
      {"<a/>", {"start"}},
      {"\xEF\xBB\xBF<a/>", {"start, mark"}},
      {"<?xml version='1.0'?><a/>", {"start", "declaration (none)"}},
      {"\xEF\xBB\xBF<?xml version='1.0' encoding='ISO-8859-1'?><a/>",
       {"start, mark", "declaration ISO-8859-1"}},
      {"<?xml version='1.0' encoding='utf-8'?><a/>", {"start", "declaration utf-8"}},
  };
  for (const auto &c : cases) {
    Recorder recorder;
    Tree tree{xml_tree_load(put(c.document).c_str(), nullptr, &recorder)};
    ASSERT_NE(tree.root, nullptr) << c.document;
    recorder.told.resize(c.told.size());
    EXPECT_EQ(recorder.told, c.told) << c.document;
  }
}

// An editor's text, UTF-8 whatever its declaration names, gives the name the
// observer would be told for the file it is written out as.
TEST(DeclaredEncoding, IsTheNameTheDeclarationGives) {
  const struct {
    std::string text;
    std::string encoding;
  } cases[] = {
      {"<?xml version='1.0' encoding='ISO-8859-1'?><a>\u00e9</a>", "ISO-8859-1"},
      {"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<a/>", "UTF-16"},
      {"<?xml version='1.0'  encoding = 'windows-1252' standalone='yes'?><a/>", "windows-1252"},
      {"<?xml version='1.0'?><a/>", ""},
      {"<a/>", ""},
      {"", ""},
      {"<?xml", ""},
      {" <?xml version='1.0' encoding='ISO-8859-1'?><a/>", ""},  // not at the start: none
      {"<?xml version='1.0' encoding='ISO-8859-1'", ""},         // unfinished
      {"<?xml-stylesheet href='a'?><a/>", ""},
  };
  for (const auto &c : cases) EXPECT_EQ(xml_declared_encoding(c.text), c.encoding) << c.text;
}

TEST_F(TreeLoaderTest, FilesThatCannotBeReadSayTheSystemsReason) {
  XmlLoadError missing;
  EXPECT_EQ(xml_tree_load((dir_ / "missing.xml").c_str(), &missing), nullptr);
  EXPECT_EQ(missing.reason, "No such file or directory");
  EXPECT_EQ(at(missing.position), "0:0");
  XmlLoadError directory;
  EXPECT_EQ(xml_tree_load(dir_.path().c_str(), &directory), nullptr);
  EXPECT_EQ(directory.reason, "not a regular file");
}

// A text in memory is the file it would be: the same tree, told the same.
TEST_F(TreeLoaderTest, ATextInMemoryLoadsAsItsFile) {
  const std::string documents[] = {
      "<?xml version='1.0' encoding='ISO-8859-1'?>\n<a x='\xE9'>\r\n<b>&#x20;t</b><!--c--></a>",
      "\xEF\xBB\xBF<a><b>\xC3\xA9</b></a>",
      "\xFF\xFE" + utf16("<a>\n<b>x</b></a>", "UTF-16LE"),
      std::string("<a>\0</a>", 8),
  };
  for (const std::string &document : documents) {
    Recorder from_file;
    Recorder from_memory;
    XmlLoadError file_error;
    XmlLoadError memory_error;
    Tree file{xml_tree_load(put(document).c_str(), &file_error, &from_file)};
    Tree memory{xml_tree_load_text(document, &memory_error, &from_memory)};
    EXPECT_EQ(file.root == nullptr, memory.root == nullptr) << document;
    EXPECT_EQ(from_file.told, from_memory.told) << document;
    EXPECT_EQ(file_error.reason, memory_error.reason) << document;
    EXPECT_EQ(at(file_error.position), at(memory_error.position)) << document;
  }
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
    Recorder recorder;
    Tree tree{xml_tree_load(put(f.document).c_str(), &error, &recorder)};
    if (f.reason != nullptr) {
      EXPECT_EQ(tree.root, nullptr) << f.document;
      EXPECT_EQ(error.reason, f.reason) << f.document;
      continue;
    }
    ASSERT_NE(tree.root, nullptr) << f.document << ": " << error.reason;
    EXPECT_EQ(Recorder::start_of(tree.root), "3:1") << f.document;
    EXPECT_EQ(Recorder::start_of(child(tree.root, 0)), "4:1") << f.document;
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
  Tree tree{xml_tree_load(put(document).c_str())};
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

// Every element's start, in document order, as the loader tells it.
void walk_starts(const XmlNode *node, std::vector<std::string> *out) {
  out->push_back(std::string(node->name) + "@" + Recorder::start_of(node));
  for (GList *c = node->children; c != nullptr; c = c->next) {
    walk_starts(static_cast<const XmlNode *>(c->data), out);
  }
}

// expat's own count of lines and columns, by the calls of its version: 2.9
// deprecates those of XML_Size.
#if XML_MAJOR_VERSION > 2 || (XML_MAJOR_VERSION == 2 && XML_MINOR_VERSION >= 9)
guint64 parser_line(XML_Parser parser) {
  return XML_GetCurrentLineNumber64(parser);
}
guint64 parser_column(XML_Parser parser) {
  return XML_GetCurrentColumnNumber64(parser);
}
#else
guint64 parser_line(XML_Parser parser) {
  return XML_GetCurrentLineNumber(parser);
}
guint64 parser_column(XML_Parser parser) {
  return XML_GetCurrentColumnNumber(parser);
}
#endif

// Every element's start as expat counts it: lines from 1, columns from 0, a
// byte order mark as a column of the first line.
std::vector<std::string> parser_starts(const std::string &document) {
  struct Counted {
    XML_Parser parser;
    bool mark;
    std::vector<std::string> starts;
  } counted{XML_ParserCreate(nullptr), false, {}};
  counted.mark = document.rfind("\xEF\xBB\xBF", 0) == 0 || document.rfind("\xFF\xFE", 0) == 0 ||
                 document.rfind("\xFE\xFF", 0) == 0;
  XML_SetUserData(counted.parser, &counted);
  XML_SetStartElementHandler(counted.parser,
                             [](void *data, const XML_Char *name, const XML_Char **) {
                               auto *c = static_cast<Counted *>(data);
                               auto line = static_cast<unsigned>(parser_line(c->parser));
                               auto column = static_cast<unsigned>(parser_column(c->parser)) + 1;
                               if (c->mark && line == 1 && column > 1) column -= 1;
                               c->starts.push_back(std::string(name) + "@" + std::to_string(line) +
                                                   ":" + std::to_string(column));
                             });
  EXPECT_EQ(XML_Parse(counted.parser, document.data(), static_cast<int>(document.size()), XML_TRUE),
            XML_STATUS_OK);
  XML_ParserFree(counted.parser);
  return counted.starts;
}

// The loader counts positions from the bytes itself; they are the parser's
// own, in every encoding the parser reads, with every kind of line end.
TEST_F(TreeLoaderTest, PositionsAreTheParsersOwn) {
  const std::string documents[] = {
      "<a>\n <b/>\n\t<c x='1\n2'/>\n<d>\n\n</d>\n\n<e/></a>",
      std::string("<a><!-- \u00e4\n\u20ac --><b>\u00df<c/></b><?pi \n?>") +
          "<![CDATA[\n\u00e9\n]]><d y=\"&#10;\u00f6\"/></a>",
      "\n\n<a>\u4e2d\u6587<b/>\u00e9\u00e9\u00e9<c/>\n\u00e9<d/>\U0001F4A1<f/></a>",
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<a>\u00e9\n  <b/></a>",
      "<a>\n <b/>\r\n\t<c x='1\n2'/>\r<d>\r\n\r\n</d>\n\r<e/></a>",
  };
  for (const std::string &utf8 : documents) {
    std::string declared = utf8;
    if (size_t at = declared.find("utf-8"); at != std::string::npos)
      declared.replace(at, 5, "UTF-16");
    const std::string forms[] = {
        utf8,
        "\xEF\xBB\xBF" + utf8,
        "\xFF\xFE" + utf16(declared, "UTF-16LE"),
        utf16(declared, "UTF-16BE"),
    };
    for (const std::string &document : forms) {
      std::vector<std::string> counted;
      Recorder recorder;
      Tree tree{xml_tree_load(put(document).c_str(), nullptr, &recorder)};
      ASSERT_NE(tree.root, nullptr) << utf8;
      walk_starts(tree.root, &counted);
      EXPECT_EQ(counted, parser_starts(document)) << utf8;
    }
  }
  // A one-byte encoding: a byte is a character.
  const std::string latin1 =
      "<?xml version='1.0' encoding='ISO-8859-1'?>\r\n<a>\xE9\xE9<b/>\r\n\xA9<c/></a>";
  std::vector<std::string> counted;
  Recorder recorder;
  Tree tree{xml_tree_load(put(latin1).c_str(), nullptr, &recorder)};
  ASSERT_NE(tree.root, nullptr);
  walk_starts(tree.root, &counted);
  EXPECT_EQ(counted, parser_starts(latin1));
}

}  // namespace
