// The rules of the XML node tree, on real files.
#include <xmlnode/xmlnode.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/files.h"

namespace {

// Lets g_autoptr(XmlNode) free the whole tree at the end of the scope, also when a failed ASSERT
// returns from the test early.
G_DEFINE_AUTOPTR_CLEANUP_FUNC(XmlNode, xmlnode_free)

class XmlNodeTest : public ::testing::Test {
 protected:
  // The caller owns the returned tree. Calls that keep the default name write to the same path, so
  // a test with a table of documents reuses one file. The contents are a std::string because
  // UTF-16 documents hold zero bytes.
  XmlNode *load(const std::string &contents, const std::string &name = "file.xml") {
    write_file(dir_ / name, contents);
    return xmlnode_load_file((dir_ / name).c_str());
  }
  // GoogleTest builds a new fixture for each test, so no test sees the files of another.
  TempDir dir_;
};

// An index past the last child gives NULL, because g_list_nth_data does.
const XmlNode *child(const XmlNode *node, guint index) {
  return static_cast<const XmlNode *>(g_list_nth_data(node->children, index));
}

// Joins each name and value into one string, so that a single comparison covers names, values and
// order.
std::vector<std::string> attribute_names(const XmlNode *node) {
  std::vector<std::string> names;
  for (GList *a = node->attributes; a != nullptr; a = a->next) {
    auto *attribute = static_cast<XmlAttribute *>(a->data);
    names.push_back(std::string(attribute->name) + "=" + attribute->value);
  }
  return names;
}

// Lets a table write a missing string as text. An empty string stays empty, so a loader that
// returned "" where NULL is due would fail the comparison.
const char *or_none(const char *text) {
  return text != nullptr ? text : "<none>";
}

TEST_F(XmlNodeTest, NamesAreLocalAndQualifiersAreNamespaceUris) {
  const struct {
    const char *document, *name, *qualifier;
  } cases[] = {
      {"<Declaration/>", "Declaration", "<none>"},
      {"<Declaration xmlns=\"urn:x\"/>", "Declaration", "urn:x"},
      {"<d:Declaration xmlns:d=\"urn:x\"/>", "Declaration", "urn:x"},
      {"<Declaration xmlns:d=\"urn:x\"/>", "Declaration", "<none>"},
  };
  for (const auto &c : cases) {
    g_autoptr(XmlNode) root = load(c.document);
    ASSERT_NE(root, nullptr) << c.document;
    EXPECT_STREQ(root->name, c.name) << c.document;
    EXPECT_STREQ(or_none(root->qualifier), c.qualifier) << c.document;
  }
  // An empty xmlns takes back the inherited default namespace, so the first child has no qualifier
  // although its parent has one. The second child binds its prefix on itself, and that binding
  // already holds for its own name.
  g_autoptr(XmlNode) root = load("<a xmlns='urn:a'><b xmlns=''/><p:c xmlns:p='urn:p'/></a>");
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->qualifier, std::string("urn:a"));
  EXPECT_EQ(child(root, 0)->qualifier, nullptr);
  EXPECT_STREQ(child(root, 1)->name, "c");
  EXPECT_STREQ(child(root, 1)->qualifier, "urn:p");
}

// Attribute names keep their prefix, unlike element names, and the two namespace declarations do
// not appear in the list. References in values are resolved: an escaped ampersand followed by
// &#65; reads "&A".
TEST_F(XmlNodeTest, AttributesKeepOrderAndWrittenNames) {
  g_autoptr(XmlNode) root =
      load("<Key xmlns='urn:default' xmlns:p='urn:p' b='2' a='1' xml:lang='de' p:x='&amp;&#65;'/>");
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(attribute_names(root),
            (std::vector<std::string>{"b=2", "a=1", "xml:lang=de", "p:x=&A"}));
}

// The pieces of text around a child or a comment are joined first and only the ends of the whole
// are trimmed. In the fourth case " x " and " y " join to " x  y ", which leaves "x  y" with both
// inner spaces. CDATA text is joined and trimmed the same way.
TEST_F(XmlNodeTest, BodyIsOwnTextTrimmed) {
  const struct {
    const char *document, *body;
  } cases[] = {
      {"<a>  text \n</a>", "text"},
      {"<a>\n\t </a>", "<none>"},
      {"<a/>", "<none>"},
      {"<a> x <b>child</b> y </a>", "x  y"},
      {"<a><![CDATA[ <raw> ]]>tail</a>", "<raw> tail"},
      {"<a>&lt;&gt;&amp;&apos;&quot;&#x41;&#66;</a>", "<>&'\"AB"},
      {"<a>  in<!-- comment -->side  </a>", "inside"},
      {"<a>K\u00fcche</a>", "K\u00fcche"},
      // Line ends in the file reach the body as line feeds; carriage returns
      // written as references reach it as they are, and are white space too.
      {"<a>\r\n  text\r\n</a>", "text"},
      {"<a>\rtext\r</a>", "text"},
      {"<a>two\r\nlines\rhere</a>", "two\nlines\nhere"},
      {"<a>&#13;text&#13;</a>", "text"},
      {"<a>&#xD;&#xA;text&#xd;&#10;</a>", "text"},
      {"<a>&#13;text</a>", "text"},
      {"<a>text&#xD;</a>", "text"},
      {"<a>&#13;</a>", "<none>"},
      {"<a> &#13; &#9;&#10; </a>", "<none>"},
      {"<a>in&#13;side</a>", "in\rside"},
      {"<a>&#9;text&#9;</a>", "text"},
      {"<a>\ttext\t</a>", "text"},
      {"<a>\ntext\n</a>", "text"},
      {"<a> text</a>", "text"},
      {"<a>text </a>", "text"},
      {"<a>\xc2\xa0text\xc2\xa0</a>", "\xc2\xa0text\xc2\xa0"},  // no-break space is text
  };
  for (const auto &c : cases) {
    g_autoptr(XmlNode) root = load(c.document);
    ASSERT_NE(root, nullptr) << c.document;
    EXPECT_STREQ(or_none(root->body), c.body) << c.document;
  }
  // Text inside a child belongs to that child's body and is trimmed there on its own.
  g_autoptr(XmlNode) root = load("<a>x<b> inner </b></a>");
  ASSERT_NE(root, nullptr);
  EXPECT_STREQ(child(root, 0)->body, "inner");
}

TEST_F(XmlNodeTest, FilesWithCarriageReturnLineEnds) {
  for (const char *line_end : {"\r\n", "\r"}) {
    std::string document =
        "<?xml version='1.0'?>%<Declaration>%\t<Item>%\t\t<Key NiceName='a%b'>%"
        "\t\t\tlevel%\t\t</Key>%\t\t<Tag>t</Tag>%\t</Item>%</Declaration>%";
    std::string written;
    // Each '%' of the template becomes the line end under test, so both rounds load the same
    // document apart from its line ends.
    for (char c : document) written += c == '%' ? std::string(line_end) : std::string(1, c);
    g_autoptr(XmlNode) root = load(written);
    ASSERT_NE(root, nullptr) << (line_end[1] != '\0' ? "CRLF" : "CR");
    // White space that only lays out child elements must leave the body NULL, not empty.
    EXPECT_EQ(root->body, nullptr);
    const XmlNode *item = child(root, 0);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->body, nullptr);
    ASSERT_EQ(g_list_length(item->children), 2u);
    EXPECT_STREQ(child(item, 0)->body, "level");
    // An attribute value's line end becomes one space.
    EXPECT_EQ(attribute_names(child(item, 0)), std::vector<std::string>{"NiceName=a b"});
    EXPECT_STREQ(child(item, 1)->body, "t");
  }
}

TEST_F(XmlNodeTest, LongBodiesComeBackWholeAndTrimmed) {
  // Around the length at which a body keeps its buffer instead of a copy.
  for (gsize length :
       {gsize{1}, gsize{4094}, gsize{4095}, gsize{4096}, gsize{4097}, gsize{4098}, gsize{100000}}) {
    // At length 1 the loop adds nothing and the body is just "Z"; at 4096 it is 4095 letters and
    // the "Z".
    std::string body;
    for (gsize i = 0; i + 1 < length; ++i) body += static_cast<char>('a' + i % 26);
    body += 'Z';  // the last byte is told from the others
    // The last padding mixes plain white space with a carriage return written as a reference, so
    // trimming has to work on the resolved text.
    for (const char *around : {"", " ", " \n\t&#13;"}) {
      // Padded on both sides, before only, after only.
      std::string document = "<r><a>";
      document.append(around).append(body).append(around).append("</a><b>");
      document.append(around).append(body).append("</b><c>");
      document.append(body).append(around).append("</c></r>");
      g_autoptr(XmlNode) root = load(document);
      ASSERT_NE(root, nullptr) << length;
      for (guint i = 0; i < 3; ++i) {
        ASSERT_NE(child(root, i)->body, nullptr) << length;
        EXPECT_EQ(child(root, i)->body, body) << length << " '" << around << "' child " << i;
      }
    }
  }
}

// Text, comments and processing instructions between the elements take no place in the list, so
// the three elements are at the indexes 0 to 2.
TEST_F(XmlNodeTest, ChildrenAreElementsInDocumentOrder) {
  g_autoptr(XmlNode) root = load("<r>text<a/><!-- c --><?pi x?><b/>more<c/></r>");
  ASSERT_NE(root, nullptr);
  ASSERT_EQ(g_list_length(root->children), 3u);
  EXPECT_STREQ(child(root, 0)->name, "a");
  EXPECT_STREQ(child(root, 1)->name, "b");
  EXPECT_STREQ(child(root, 2)->name, "c");
}

TEST_F(XmlNodeTest, RefusesWhatIsNotWellFormed) {
  const char *documents[] = {
      "",
      "   ",
      "not xml",
      "<a>",
      "<a></b>",
      "<a/><b/>",
      "<p:a/>",            // unbound prefix
      "<a x='1' x='2'/>",  // duplicate attribute
      "<a>&undefined;</a>",
      "<?xml version='1.0'?>\n<a>\xff\xfe</a>",  // not UTF-8
      ("\x7f"
       "ELF\x01\x02\x00\x00binary"),
  };
  for (const char *document : documents) {
    EXPECT_EQ(load(document), nullptr) << document;
  }
  // A missing path and a directory give NULL as well, so the caller can't tell them from malformed
  // content by the result.
  EXPECT_EQ(xmlnode_load_file((dir_ / "missing.xml").c_str()), nullptr);
  EXPECT_EQ(xmlnode_load_file(dir_.path().c_str()), nullptr);
}

TEST_F(XmlNodeTest, RefusesEveryEntityDeclaration) {
  // The external entities below name a file that exists, so their refusal can't come from a failed
  // lookup.
  write_file(dir_ / "secret.txt", "SECRET");
  const std::string secret = dir_ / "secret.txt";
  // The second document declares an entity without using it and is still refused, so the
  // declaration alone is enough. The nested entities would expand to only 8 * 8 * 2 = 128 bytes,
  // which shows that refusal does not wait for a large expansion.
  const std::string documents[] = {
      "<!DOCTYPE a [<!ENTITY e 'x'>]><a>&e;</a>",
      "<!DOCTYPE a [<!ENTITY e 'x'>]><a/>",
      "<!DOCTYPE a [<!ENTITY e SYSTEM 'file://" + secret + "'>]><a>&e;</a>",
      "<!DOCTYPE a [<!ENTITY e SYSTEM '" + secret + "'>]><a>&e;</a>",
      "<!DOCTYPE a [<!ENTITY % p SYSTEM '" + secret + "'> %p;]><a/>",
      "<!DOCTYPE a [<!ENTITY e SYSTEM 'x' NDATA gif>]><a/>",
      std::string("<!DOCTYPE a [<!ENTITY a0 'ha'><!ENTITY a1 '&a0;&a0;&a0;&a0;&a0;&a0;&a0;&a0;'>") +
          "<!ENTITY a2 '&a1;&a1;&a1;&a1;&a1;&a1;&a1;&a1;'>]><a>&a2;</a>",
      "<!DOCTYPE a SYSTEM '" + secret + "'><a>&e;</a>",
  };
  for (const std::string &document : documents) {
    EXPECT_EQ(load(document), nullptr) << document;
  }
}

TEST_F(XmlNodeTest, AcceptsDoctypeWithoutEntities) {
  g_autoptr(XmlNode) plain = load("<!DOCTYPE Declaration><Declaration>x</Declaration>");
  ASSERT_NE(plain, nullptr);
  EXPECT_STREQ(plain->body, "x");
  // The DTD on disk holds an entity declaration, the very thing that gets a document refused when
  // it stands inside it.
  write_file(dir_ / "outside.dtd", "<!ENTITY e 'FROM-DTD'>");
  // The external DTD is named but never read.
  g_autoptr(XmlNode) external =
      load("<!DOCTYPE Declaration SYSTEM '" + (dir_ / "outside.dtd") + "'><Declaration/>");
  ASSERT_NE(external, nullptr);
  EXPECT_EQ(external->body, nullptr);
}

TEST_F(XmlNodeTest, ReadsOtherEncodings) {
  // "<a>Kü</a>" in UTF-16 little endian with a byte-order mark.
  std::string utf16("\xff\xfe", 2);
  // Each ASCII character becomes two bytes with the low one first, so 'K' is written as 4B 00.
  for (char c : std::string("<a>K")) utf16 += std::string{c, '\0'};
  // The explicit length keeps the zero byte, at which a plain C string would end.
  utf16 += std::string("\xfc\x00", 2);
  for (char c : std::string("</a>")) utf16 += std::string{c, '\0'};
  g_autoptr(XmlNode) wide = load(utf16);
  ASSERT_NE(wide, nullptr);
  EXPECT_STREQ(wide->body, "K\xc3\xbc");

  // The single byte FC of ISO-8859-1 must come back as the two UTF-8 bytes C3 BC: bodies are UTF-8
  // whatever the file's encoding is.
  g_autoptr(XmlNode) latin = load("<?xml version='1.0' encoding='ISO-8859-1'?><a>K\xfc</a>");
  ASSERT_NE(latin, nullptr);
  EXPECT_STREQ(latin->body, "K\xc3\xbc");

  // A UTF-8 byte-order mark in front of the root is skipped and does not count as stray text.
  g_autoptr(XmlNode) bom = load("\xef\xbb\xbf<a>x</a>");
  ASSERT_NE(bom, nullptr);
  EXPECT_STREQ(bom->body, "x");
}

// A surrogate without its partner is no character: such a document is refused,
// in either byte order, with or without a byte-order mark.
TEST_F(XmlNodeTest, RefusesUnpairedSurrogatesInUtf16) {
  // |units| between "<a>" and "</a>", as UTF-16 code units.
  auto utf16 = [](const std::vector<guint16> &units, bool big_endian, bool bom) {
    std::vector<guint16> all;
    // The mark goes through the same byte order step as the text, so it comes out as FE FF or FF
    // FE to match it.
    if (bom) all.push_back(0xFEFF);
    for (char c : std::string("<a>")) all.push_back(static_cast<guint16>(c));
    all.insert(all.end(), units.begin(), units.end());
    for (char c : std::string("</a>")) all.push_back(static_cast<guint16>(c));
    std::string bytes;
    for (guint16 unit : all) {
      // The unit 0xD83D splits into D8 and 3D; big endian writes D8 3D, little endian 3D D8.
      const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
      bytes += big_endian ? std::string{high, low} : std::string{low, high};
    }
    return bytes;
  };
  // The valid pair works out as 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The refused rows each
  // break the pairing in one way: a half missing, doubled or out of order.
  const struct {
    const char *label;
    std::vector<guint16> units;
    const char *body;  // NULL: refused
  } cases[] = {
      {"pair", {'x', 0xD83D, 0xDE00, 'y'}, "x\U0001F600y"},
      {"high alone", {'x', 0xD83D, 'y'}, nullptr},
      {"high at the end", {'x', 0xD83D}, nullptr},
      {"low alone", {'x', 0xDE00, 'y'}, nullptr},
      {"two highs", {0xD83D, 0xD83D, 0xDE00}, nullptr},
      {"reversed pair", {0xDE00, 0xD83D}, nullptr},
  };
  for (const auto &c : cases) {
    for (bool big_endian : {false, true}) {
      for (bool bom : {false, true}) {
        // Names the failing combination, since the checks below are shared by all 24 loads.
        SCOPED_TRACE(std::string(c.label) + (big_endian ? " BE" : " LE") + (bom ? " BOM" : ""));
        g_autoptr(XmlNode) root = load(utf16(c.units, big_endian, bom));
        if (c.body == nullptr) {
          EXPECT_EQ(root, nullptr);
        } else {
          ASSERT_NE(root, nullptr);
          EXPECT_STREQ(root->body, c.body);
        }
      }
    }
  }
}

TEST_F(XmlNodeTest, DeepNestingCostsNoStack) {
  // At this depth, a loader or a free function that called itself once per level would risk
  // running out of stack, so both are exercised here. The walk below is a loop for the same
  // reason.
  const int depth = 100000;
  std::string document;
  for (int i = 0; i < depth; ++i) document += "<n>";
  document += "deep";
  for (int i = 0; i < depth; ++i) document += "</n>";
  g_autoptr(XmlNode) root = load(document);
  ASSERT_NE(root, nullptr);
  const XmlNode *node = root;
  // Starts at 1 because the root itself is a level.
  int levels = 1;
  while (node->children != nullptr) {
    node = child(node, 0);
    ++levels;
  }
  EXPECT_EQ(levels, depth);
  EXPECT_STREQ(node->body, "deep");
  // Truncated deep documents are freed just as well.
  document.resize(document.size() / 2);
  // The whole text had 700,004 bytes. The half keeps all 300,000 bytes of opening tags, the word
  // and 11,499 closing tags, then ends inside the next one, so 88,501 elements are still open when
  // the load fails.
  EXPECT_EQ(load(document), nullptr);
}

// Loads |path| in a child process, so that a load that blocks fails the test
// instead of hanging it. Returns 0 when the load returned no tree, 1 when it
// returned one, and -1 when it had not ended after 10 s.
int load_in_child(const std::string &path) {
  // The child leaves through _exit, which skips the exit handlers and destructors inherited from
  // the test process. Its exit status carries the result back.
  pid_t pid = fork();
  if (pid == 0) _exit(xmlnode_load_file(path.c_str()) != nullptr ? 1 : 0);
  // A failed fork gives -1 too, as does a child ended by a signal further down.
  if (pid < 0) return -1;
  int status = 0;
  for (int waited_ms = 0; waited_ms < 10000; ++waited_ms) {
    // WNOHANG makes this a poll: 10,000 rounds with a sleep of 1 ms each make up the 10 s.
    if (waitpid(pid, &status, WNOHANG) == pid) {
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    g_usleep(1000);
  }
  kill(pid, SIGKILL);
  // Collects the killed child, which would otherwise remain as a zombie until the test process
  // ends.
  waitpid(pid, &status, 0);
  return -1;
}

TEST_F(XmlNodeTest, NeverWaitsOnAFifo) {
  // Nobody opens the other end. A plain open for reading would block here, which is why the load
  // runs in a child.
  ASSERT_EQ(mkfifo((dir_ / "fifo").c_str(), 0600), 0);
  EXPECT_EQ(load_in_child(dir_ / "fifo"), 0) << "-1: the load waited for a writer";
}

TEST_F(XmlNodeTest, ReadsOnlyRegularFiles) {
  // A pipe that holds a whole document, its writer gone: readable to the end,
  // but not a file.
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  const std::string document = "<Declaration/>";
  // The few bytes fit into the pipe's buffer, so the write does not wait for a reader.
  ASSERT_EQ(write(ends[1], document.data(), document.size()),
            static_cast<ssize_t>(document.size()));
  // With the last writer closed, a reader gets the document and then the end of input. A loader
  // that accepted pipes would return a tree here, so 0 shows that the kind of file decided.
  close(ends[1]);
  // In the child "self" means the child, but fork copied the descriptors, so the number still
  // names the same pipe.
  const std::string path = "/proc/self/fd/" + std::to_string(ends[0]);
  EXPECT_EQ(load_in_child(path), 0);
  close(ends[0]);
  // The counterpart: the same document in a regular file loads, so the refusal above was not due
  // to its content.
  write_file(dir_ / "file.xml", document);
  EXPECT_EQ(load_in_child(dir_ / "file.xml"), 1);
}

}  // namespace
