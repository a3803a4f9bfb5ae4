// The reader on small declaration files: the forms it accepts, what it makes
// of them, and that failing leaves nothing behind.
#include "declaration/declaration_reader.h"

#include <gtest/gtest.h>
#include <syslog.h>

#include <string>
#include <vector>

#include "declaration/declaration_item.h"
#include "tests/support/log_lines.h"
#include "tests/support/tool_run.h"

namespace {

// An item as plain values, for comparison.
struct Item {
  std::string key, name_space, value_text, key_nice_name, value_nice_name;
  // An int, so that the tables can write the type as a number: 1 for Integer, 2 for Boolean, 3 for
  // Double, 4 for String and 0 when the Item has no value element.
  int value_type = 0;
  std::vector<std::string> tags;
  // Tags compare as a sequence, so a wrong order or a dropped duplicate makes two items differ.
  bool operator==(const Item &) const = default;
};

// Building a std::string from a null pointer is undefined, so NULL has to be caught before the
// conversion.
std::string text(const gchar *value) {
  return value != nullptr ? value : "<none>";
}

// GoogleTest finds this through the namespace of Item, so the two must stay together. It prints
// the number of tags only: when two items look alike in a failure message, their tags differ in
// text or order.
void PrintTo(const Item &item, std::ostream *out) {
  *out << "{key=" << item.key << " ns=" << item.name_space << " value=" << item.value_text
       << " kn=" << item.key_nice_name << " vn=" << item.value_nice_name
       << " type=" << item.value_type << " tags=" << item.tags.size() << "}";
}

// GoogleTest builds a new fixture for each test, so a test starts with its own directory and log
// capture. Several reads within one test use the same file name and add to the same captured log.
class ReaderTest : public ::testing::Test {
 protected:
  // Reads |document|; the items, or nothing when the reader failed. The
  // items are read after the reader has released the file's tree: their
  // strings are their own.
  bool read(const std::string &document, std::vector<Item> *items) {
    // The reader takes a path, so the document goes through a real file and the XML loader; the
    // tests cover parsing and trimming as well as the checks on the tree.
    write_file(path(), document);
    // With a null start, a reader that never touched |items| would pass the check for NULL below.
    GList *list = reinterpret_cast<GList *>(0x1);  // must be overwritten
    gboolean ok = read_declaration_items(path().c_str(), &list);
    if (!ok) {
      // A failed read hands out no list, so there is nothing to free on this way out.
      EXPECT_EQ(list, nullptr);
      return false;
    }
    for (GList *l = list; l != nullptr; l = l->next) {
      auto *d = static_cast<DeclarationItem *>(l->data);
      Item item{text(d->key),
                text(d->name_space),
                text(d->value_text),
                text(d->key_nice_name),
                text(d->value_nice_name),
                d->value_type,
                {}};
      // The reader collects tags by prepending and reverses them once the item is complete;
      // copying them in list order lets the comparison notice a missing reversal.
      for (GList *t = d->tags; t != nullptr; t = t->next) {
        item.tags.push_back(static_cast<const char *>(t->data));
      }
      items->push_back(item);
    }
    // The strings have been copied into |items| by now, so the reader's records can go before the
    // caller compares anything.
    declaration_items_free(list);
    return true;
  }

  // The name matters to RefusedForms and its neighbours, since the last line logged for a refused
  // file ends with this path.
  std::string path() const { return dir_ / "door.xml"; }

  TempDir dir_;
  LogCapture log_;
};

// Must be spelled as text() returns it, since the tables use it for the fields they expect to be
// absent.
const std::string none = "<none>";

// A row lists the key, namespace, value text, key nice name, value nice name, type and tags, in
// this order. In the row where a Boolean follows a String, the type becomes 2 and the text is
// absent, since an empty element's missing body replaces "on"; the nice name "Text" stays, since
// the Boolean has no attribute to replace it with.
TEST_F(ReaderTest, AcceptedForms) {
  const struct {
    const char *label;
    const char *document;
    std::vector<Item> items;
  } cases[] = {
      {"empty declaration", "<Declaration/>", {}},
      {"empty declaration with text and attributes",
       "<Declaration version='2'> ignored text </Declaration>",
       {}},
      {"full item",
       "<Declaration><Item><Key NameSpace='urn:ns' NiceName='Level'>level</Key>"
       "<Integer NiceName='Percent'>16</Integer><Tag>a</Tag><Tag>b</Tag></Item></Declaration>",
       {{"level", "urn:ns", "16", "Level", "Percent", 1, {"a", "b"}}}},
      {"value element without body",
       "<Declaration><Item><Key>k</Key><Integer/></Item></Declaration>",
       {{"k", none, none, none, none, 1, {}}}},
      {"item without key",
       "<Declaration><Item><Tag>t</Tag></Item><Item/></Declaration>",
       {{none, none, none, none, none, 0, {"t"}}, {none, none, none, none, none, 0, {}}}},
      {"later key replaces name, keeps attributes it lacks",
       "<Declaration><Item><Key NameSpace='ns1' NiceName='One'>first</Key>"
       "<Key NiceName='Two'>second</Key></Item></Declaration>",
       {{"second", "ns1", none, "Two", none, 0, {}}}},
      {"later value replaces type and text, keeps nice name it lacks",
       "<Declaration><Item><Key>k</Key><String NiceName='Text'>on</String><Boolean/>"
       "</Item></Declaration>",
       {{"k", none, none, none, "Text", 2, {}}}},
      {"duplicate tags stay",
       "<Declaration><Item><Key>k</Key><Tag>a</Tag><Tag>a</Tag></Item></Declaration>",
       {{"k", none, none, none, none, 0, {"a", "a"}}}},
      {"extra attributes after NiceName are ignored",
       "<Declaration><Item><Key>k</Key><String NiceName='N' "
       "Extra='x'>v</String></Item></Declaration>",
       {{"k", none, "v", none, "N", 4, {}}}},
      {"children of key, value and tag are ignored",
       "<Declaration><Item foo='bar'>text<Key>k<x/></Key><Double>2.5<y/></Double>"
       "<Tag>t<z>no</z></Tag></Item></Declaration>",
       {{"k", none, "2.5", none, none, 3, {"t"}}}},
      {"every value type",
       "<Declaration><Item><String>s</String></Item><Item><Double>d</Double></Item>"
       "<Item><Integer>i</Integer></Item><Item><Boolean>b</Boolean></Item></Declaration>",
       {{none, none, "s", none, none, 4, {}},
        {none, none, "d", none, none, 3, {}},
        {none, none, "i", none, none, 1, {}},
        {none, none, "b", none, none, 2, {}}}},
      {"white space around bodies is trimmed",
       "<Declaration><Item><Key>\n  level \n</Key><String>  two words  "
       "</String></Item></Declaration>",
       {{"level", none, "two words", none, none, 4, {}}}},
      {"carriage returns around bodies are white space",
       "<Declaration>\r\n<Item>\r\n<Key>\r\n level\r\n</Key>\r<Tag>&#13;a&#xD;</Tag>"
       "<String>&#13;&#10;on&#13;&#10;</String>\r\n</Item>\r\n</Declaration>",
       {{"level", none, "on", none, none, 4, {"a"}}}},
  };
  for (const auto &c : cases) {
    std::vector<Item> items;
    // A failed read ends the test here, with the row's label; a wrong item below only marks its
    // row and lets the others run.
    ASSERT_TRUE(read(c.document, &items)) << c.label;
    EXPECT_EQ(items, c.items) << c.label;
  }
  // Checked once after the loop, since the capture holds the lines of all rows: accepting a file
  // must log nothing, even for the ignored attributes and children.
  EXPECT_TRUE(log_.lines().empty());
}

// A row gives only the first of the two lines expected. The rows with a namespace read "Expected
// Item, found Item" because the message carries the bare name, while the check also wants the
// element to have no qualifier.
TEST_F(ReaderTest, RefusedForms) {
  const struct {
    const char *document, *line;
  } cases[] = {
      // Names are compared exactly.
      {"<declaration/>", "Expected Declaration, found declaration"},
      {"<Declaration><item/></Declaration>", "Expected Item, found item"},
      {"<Declaration><Item><key>k</key></Item></Declaration>", "Unexpected element: key"},
      {"<Declaration><Item><string>v</string></Item></Declaration>", "Unexpected element: string"},
      {"<Declaration><Item><double>1</double></Item></Declaration>", "Unexpected element: double"},
      {"<Declaration><Item><integer>1</integer></Item></Declaration>",
       "Unexpected element: integer"},
      {"<Declaration><Item><boolean>1</boolean></Item></Declaration>",
       "Unexpected element: boolean"},
      {"<Declaration><Item><tag>t</tag></Item></Declaration>", "Unexpected element: tag"},
      {"<Declaration><Item><Key namespace='n'>k</Key></Item></Declaration>",
       "Expected attribute \"NameSpace\" or \"NiceName\", found namespace"},
      {"<Declaration><Item><Key nicename='n'>k</Key></Item></Declaration>",
       "Expected attribute \"NameSpace\" or \"NiceName\", found nicename"},
      {"<Declaration><Item><String nicename='n'>v</String></Item></Declaration>",
       "Expected attribute \"NiceName\", found nicename"},
      // Qualifiers, on the root and on any Item.
      {"<Declaration xmlns='urn:x'/>", "Expected Declaration, found Declaration"},
      {"<Declaration><Item xmlns='urn:x'/></Declaration>", "Expected Item, found Item"},
      {"<Declaration><Item/><p:Item xmlns:p='urn:p'/></Declaration>", "Expected Item, found Item"},
      // Every Key attribute is checked; only the first of a value element.
      {"<Declaration><Item><Key NameSpace='n' NiceName='N' Unit='s'>k</Key></Item></Declaration>",
       "Expected attribute \"NameSpace\" or \"NiceName\", found Unit"},
      {"<Declaration><Item><Integer NameSpace='n' NiceName='N'>1</Integer></Item></Declaration>",
       "Expected attribute \"NiceName\", found NameSpace"},
      {"<Declaration><Item><Tag First='1' Second='2'>t</Tag></Item></Declaration>",
       "Unexpected attribute: First"},
      // A later element is checked like the first one.
      {"<Declaration><Item><Key>a</Key><Key/></Item></Declaration>", "\"key\" element has no body"},
      {"<Declaration><Item><Key NiceName='n'> </Key></Item></Declaration>",
       "\"key\" element has no body"},
      {"<Declaration><Item><Tag>a</Tag><Tag/></Item></Declaration>", "\"tag\" element has no body"},
      {"<Declaration><Item><Key>k</Key><Bogus/></Item></Declaration>", "Unexpected element: Bogus"},
      {"<Declaration><Item><Key>k</Key></Item><Item><Tag/></Item></Declaration>",
       "\"tag\" element has no body"},
      // Bodies of carriage returns alone are absent.
      {"<Declaration><Item><Key>&#13;</Key></Item></Declaration>", "\"key\" element has no body"},
      {"<Declaration><Item><Key>k</Key><Tag>&#xD;\r\n&#xD;</Tag></Item></Declaration>",
       "\"tag\" element has no body"},
  };
  for (const auto &c : cases) {
    // The capture keeps growing through the loop, so this count marks where the row's own lines
    // begin: with two lines per refused file, the fourth row starts at 6.
    const size_t before = log_.lines().size();
    std::vector<Item> items;
    EXPECT_FALSE(read(c.document, &items)) << c.document;
    std::vector<LogLine> lines = log_.lines();
    lines.erase(lines.begin(), lines.begin() + static_cast<long>(before));
    // Comparing the whole rest of the log proves that there are exactly two lines, in this order:
    // the problem found in the tree, then the reader's own line with the file's path.
    EXPECT_EQ(lines, (std::vector<LogLine>{{LOG_WARNING, c.line},
                                           {LOG_WARNING, "Failed to parse file: " + path()}}))
        << c.document;
  }
}

// When the empty Tag fails, two finished items are on the reader's list and a third holds a key
// and one tag, so both the list and the half-filled item have to be released. The checks below see
// the null list and the log; a leak itself would show only under a leak checker.
TEST_F(ReaderTest, FailureInALaterItemReleasesEverything) {
  std::vector<Item> items;
  EXPECT_FALSE(
      read("<Declaration><Item><Key>a</Key><Tag>x</Tag></Item>"
           "<Item><Key NiceName='B'>b</Key><String>v</String></Item>"
           "<Item><Key>c</Key><Tag>ok</Tag><Tag/></Item></Declaration>",
           &items));
  EXPECT_TRUE(items.empty());
  // The two good Items leave no trace in the log, and the failure is reported as it would be in a
  // first Item.
  EXPECT_EQ(log_.lines(), (std::vector<LogLine>{{LOG_WARNING, "\"tag\" element has no body"},
                                                {LOG_WARNING, "Failed to parse file: " + path()}}));
}

// The document has several faults: an unknown attribute, a Key without a body, an unknown element
// and a wrong child. The attribute wins because read_key goes through the attributes before it
// looks at the body, and add mode's handler then stops the walk.
TEST_F(ReaderTest, OnlyTheFirstProblemIsReported) {
  std::vector<Item> items;
  EXPECT_FALSE(
      read("<Declaration><Item><Key Unit='s'/><Bogus/></Item><Wrong/></Declaration>", &items));
  EXPECT_EQ(log_.lines(),
            (std::vector<LogLine>{
                {LOG_WARNING, "Expected attribute \"NameSpace\" or \"NiceName\", found Unit"},
                {LOG_WARNING, "Failed to parse file: " + path()}}));
}

// The reader prepends each item and reverses the list once at the end, which keeps the work
// linear; appending would walk the growing list for each of the 100000 items.
TEST_F(ReaderTest, ManyItemsAreReadInOrder) {
  const int count = 100000;
  std::string document = "<Declaration>";
  for (int i = 0; i < count; ++i) {
    document += "<Item><Key>k" + std::to_string(i) + "</Key><Tag>t</Tag></Item>";
  }
  document += "</Declaration>";
  std::vector<Item> items;
  ASSERT_TRUE(read(document, &items));
  // Must hold before front() and back() are used, which are undefined on an empty vector.
  ASSERT_EQ(items.size(), static_cast<size_t>(count));
  // The two ends are enough to tell a list left in reverse, which would begin with k99999.
  EXPECT_EQ(items.front().key, "k0");
  EXPECT_EQ(items.back().key, "k" + std::to_string(count - 1));
}

}  // namespace
