// The stand-in event registry, driven in-process through its C interface.
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include <event2/event_producer.h>
#include "platform/event2/registry_name.h"
#include "platform/event2/registry_name_reader.h"
#include "tests/support/files.h"
#include "tests/support/registry_view.h"

namespace {

// Lets g_autoptr free these types when a scope ends, also when a failed ASSERT returns early from
// a test.
G_DEFINE_AUTOPTR_CLEANUP_FUNC(EventProducer, event_producer_free)
G_DEFINE_AUTOPTR_CLEANUP_FUNC(EventDeclaration, event_declaration_free)

struct Answers {
  int count = 0;
  // One entry for each answer in order of arrival, so its size equals |count|.
  std::vector<std::string> errors;  // "" for a success
};

void count_answer(EventProducer *, gpointer data, GError *error) {
  auto *answers = static_cast<Answers *>(data);
  answers->count += 1;
  // Copies the message, because the error belongs to the answer and is freed with it after the
  // callback.
  answers->errors.push_back(error != nullptr ? error->message : "");
}

// Runs the default main context until nothing is ready. FALSE keeps it from blocking, so an answer
// that is never sent shows up as a wrong count and not as a hanging test.
void drain_main_context() {
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
}

// Gives each test a registry under its own temporary directory and one producer, "kel_install".
// The helpers return the answer's error as text, "" for success.
class Event2Test : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = dir_ / "registry";
    // Set before the producer exists, so the producer cannot come to use another registry
    // directory.
    g_setenv("EVENT2_REGISTRY_DIR", root_.c_str(), TRUE);
    producer_ = event_producer_new("kel_install");
  }
  void TearDown() override {
    // Also runs after FreeCancelsOutstandingAnswers, which has freed the producer itself and left
    // NULL here.
    event_producer_free(producer_);
    drain_main_context();
    g_unsetenv("EVENT2_REGISTRY_DIR");
  }

  // Adds |declaration| as |name| and waits for the answer; returns its error.
  std::string add(const std::string &name, const EventDeclaration *declaration) {
    Answers answers;
    event_producer_add_declaration(producer_, name.c_str(), declaration, count_answer, &answers);
    // The request must return before its answer arrives; callers may rely on not being called back
    // from inside it.
    EXPECT_EQ(answers.count, 0) << "answered within the request call";
    drain_main_context();
    EXPECT_EQ(answers.count, 1);
    // Keeps a lost answer apart from a success, which is the empty string.
    return answers.errors.empty() ? "<no answer>" : answers.errors[0];
  }

  // For tests that care about the name or the file and not about the keys: one integer key,
  // "level", whose value tells two versions apart.
  std::string add_simple(const std::string &name, gint32 value = 1) {
    g_autoptr(EventDeclaration) declaration = event_declaration_new(0);
    event_declaration_add_key_value(declaration, "level", &value, VALUE_TYPE_INTEGER);
    return add(name, declaration);
  }

  std::string remove(const std::string &name) {
    Answers answers;
    event_producer_remove_declaration(producer_, name.c_str(), count_answer, &answers);
    EXPECT_EQ(answers.count, 0) << "answered within the request call";
    drain_main_context();
    EXPECT_EQ(answers.count, 1);
    return answers.errors.empty() ? "<no answer>" : answers.errors[0];
  }

  // Reads one field back from the stored file; a field that is not there comes back as "<absent>".
  std::string field(const std::string &name, const std::string &group, const std::string &key) {
    return declaration_field(root_, name, group, key);
  }

  TempDir dir_;
  std::string root_;
  EventProducer *producer_ = nullptr;
};

// Six keys cover the value types, a type without a value and no type at all. Fields that were
// never set, or were set to NULL, must be missing from the file, not empty.
TEST_F(Event2Test, StoresEveryFieldOfEveryKey) {
  g_autoptr(EventDeclaration) declaration = event_declaration_new(0);
  gint32 level = -42;
  gint32 on = 1;
  double ratio = 2.5;
  ASSERT_TRUE(event_declaration_add_key_value(declaration, "level", &level, VALUE_TYPE_INTEGER));
  ASSERT_TRUE(event_declaration_add_key_value(declaration, "on", &on, VALUE_TYPE_BOOLEAN));
  ASSERT_TRUE(event_declaration_add_key_value(declaration, "ratio", &ratio, VALUE_TYPE_DOUBLE));
  // The semicolon, the equals sign and the line feed each mean something in a key file, yet must
  // come back as text.
  ASSERT_TRUE(event_declaration_add_key_value(declaration, "label", "a;b=c\nd", VALUE_TYPE_STRING));
  ASSERT_TRUE(event_declaration_add_key(declaration, "typed", VALUE_TYPE_DOUBLE));
  ASSERT_TRUE(event_declaration_add_key(declaration, "bare", VALUE_TYPE_NONE));
  ASSERT_TRUE(event_declaration_set_nice_names(declaration, "level", "Level", "Percent"));
  // NULL for one name and text for the other: only ValueNiceName may appear for "on".
  ASSERT_TRUE(event_declaration_set_nice_names(declaration, "on", nullptr, "Switched on"));
  ASSERT_TRUE(event_declaration_set_name_space(declaration, "level", "urn:lights"));
  ASSERT_TRUE(event_declaration_set_name_space(declaration, "on", nullptr));
  ASSERT_TRUE(event_declaration_add_key_tag(declaration, "level", "room"));
  // The same tag again on purpose: tags are a list, not a set, so three are expected below.
  ASSERT_TRUE(event_declaration_add_key_tag(declaration, "level", "room"));
  ASSERT_TRUE(event_declaration_add_key_tag(declaration, "level", "semi;colon"));
  ASSERT_EQ(add("lights", declaration), "");

  EXPECT_EQ(field("lights", "Declaration", "Name"), "lights");
  EXPECT_EQ(field("lights", "Declaration", "Producer"), "kel_install");
  EXPECT_EQ(field("lights", "Declaration", "Keys"), "6");
  struct Expected {
    const char *group, *field, *value;
  };
  const Expected expected[] = {
      {"Key 1", "Name", "level"},
      {"Key 1", "Type", "integer"},
      {"Key 1", "Value", "-42"},
      {"Key 1", "KeyNiceName", "Level"},
      {"Key 1", "ValueNiceName", "Percent"},
      {"Key 1", "NameSpace", "urn:lights"},
      {"Key 2", "Name", "on"},
      {"Key 2", "Type", "boolean"},
      {"Key 2", "Value", "1"},
      {"Key 2", "KeyNiceName", "<absent>"},
      {"Key 2", "ValueNiceName", "Switched on"},
      {"Key 2", "NameSpace", "<absent>"},
      {"Key 3", "Type", "double"},
      {"Key 3", "Value", "2.5"},
      {"Key 4", "Type", "string"},
      {"Key 4", "Value", "a;b=c\nd"},
      {"Key 5", "Name", "typed"},
      {"Key 5", "Type", "double"},
      {"Key 5", "Value", "<absent>"},
      {"Key 6", "Type", "none"},
  };
  for (const Expected &e : expected) {
    EXPECT_EQ(field("lights", e.group, e.field), e.value) << e.group << " " << e.field;
  }
  // Opened directly because the tags need GLib's list reader, which splits at bare semicolons and
  // turns "\;" back into one.
  g_autoptr(GKeyFile) file = g_key_file_new();
  ASSERT_TRUE(g_key_file_load_from_file(file, declaration_path(root_, "lights").c_str(),
                                        G_KEY_FILE_NONE, nullptr));
  g_auto(GStrv) tags = g_key_file_get_string_list(file, "Key 1", "Tags", nullptr, nullptr);
  ASSERT_NE(tags, nullptr);
  ASSERT_EQ(g_strv_length(tags), 3u);
  EXPECT_STREQ(tags[0], "room");
  EXPECT_STREQ(tags[1], "room");
  EXPECT_STREQ(tags[2], "semi;colon");
}

// Sends each awkward text through the value, both nice names and a tag. GLib's own reader is the
// judge, so what counts is that the escapes are undone, not how they look in the file.
TEST_F(Event2Test, TextFieldsComeBackUnchanged) {
  const std::vector<std::string> texts = {
      " padded ", "\ttab\tinside\t", "back\\slash",    "semi;colon", "line\nbreak\r",
      "  ",       "= [Key 2]",       "#not a comment", "K\u00fcche",
  };
  g_autoptr(EventDeclaration) declaration = event_declaration_new(0);
  for (size_t i = 0; i < texts.size(); ++i) {
    const std::string key = "key" + std::to_string(i);
    ASSERT_TRUE(event_declaration_add_key_value(declaration, key.c_str(), texts[i].c_str(),
                                                VALUE_TYPE_STRING));
    ASSERT_TRUE(event_declaration_set_nice_names(declaration, key.c_str(), texts[i].c_str(),
                                                 texts[i].c_str()));
    ASSERT_TRUE(event_declaration_add_key_tag(declaration, key.c_str(), texts[i].c_str()));
    // A second tag shows that the first one ended where it should: a semicolon left bare in
    // "semi;colon" would give three tags instead of two.
    ASSERT_TRUE(event_declaration_add_key_tag(declaration, key.c_str(), "second"));
  }
  ASSERT_EQ(add("texts", declaration), "");
  g_autoptr(GKeyFile) file = g_key_file_new();
  ASSERT_TRUE(g_key_file_load_from_file(file, declaration_path(root_, "texts").c_str(),
                                        G_KEY_FILE_NONE, nullptr));
  for (size_t i = 0; i < texts.size(); ++i) {
    const std::string group = "Key " + std::to_string(i + 1);
    // Escaped for the failure message only, where spaces, tabs and line feeds would be hard to
    // see.
    g_autofree gchar *shown = g_strescape(texts[i].c_str(), nullptr);
    SCOPED_TRACE(shown);
    for (const char *field : {"Value", "KeyNiceName", "ValueNiceName"}) {
      g_autofree gchar *value = g_key_file_get_string(file, group.c_str(), field, nullptr);
      EXPECT_STREQ(value, texts[i].c_str()) << field;
    }
    g_auto(GStrv) tags = g_key_file_get_string_list(file, group.c_str(), "Tags", nullptr, nullptr);
    ASSERT_NE(tags, nullptr);
    ASSERT_EQ(g_strv_length(tags), 2u);
    EXPECT_STREQ(tags[0], texts[i].c_str());
    EXPECT_STREQ(tags[1], "second");
  }
}

TEST_F(Event2Test, KeyOperationsNeedANamedKnownKey) {
  g_autoptr(EventDeclaration) declaration = event_declaration_new(0);
  // The three setters fail on a key that is not there yet and must not create it or remember the
  // call: once "later" is added, it has neither a nice name nor tags.
  EXPECT_FALSE(event_declaration_set_nice_names(declaration, "later", "Later", nullptr));
  EXPECT_FALSE(event_declaration_set_name_space(declaration, "later", "urn:x"));
  EXPECT_FALSE(event_declaration_add_key_tag(declaration, "later", "t"));
  ASSERT_TRUE(event_declaration_add_key(declaration, "later", VALUE_TYPE_STRING));
  EXPECT_EQ(add("known", declaration), "");
  EXPECT_EQ(field("known", "Key 1", "KeyNiceName"), "<absent>");
  EXPECT_EQ(field("known", "Key 1", "Tags"), "<absent>");

  // The failed call still marks the declaration, so the whole of it is refused on adding although
  // "later" is a good key.
  EXPECT_FALSE(event_declaration_add_key(declaration, nullptr, VALUE_TYPE_STRING));
  EXPECT_EQ(add("unnamed", declaration),
            "cannot add declaration \"unnamed\": a key was given without a name");
  // Only the file of the first add exists, so the refused declaration stored nothing, not even its
  // named key.
  EXPECT_EQ(producer_entries(root_), std::vector<std::string>{"known.decl"});
}

TEST_F(Event2Test, AKeyDeclaredAgainKeepsItsPlace) {
  g_autoptr(EventDeclaration) declaration = event_declaration_new(0);
  gint32 one = 1;
  event_declaration_add_key_value(declaration, "a", &one, VALUE_TYPE_INTEGER);
  event_declaration_add_key(declaration, "b", VALUE_TYPE_NONE);
  // Changes both type and value of "a" after "b" was added. The count stays 2 and "a" stays Key 1,
  // now a string with the value "text".
  event_declaration_add_key_value(declaration, "a", "text", VALUE_TYPE_STRING);
  ASSERT_EQ(add("twice", declaration), "");
  EXPECT_EQ(field("twice", "Declaration", "Keys"), "2");
  EXPECT_EQ(field("twice", "Key 1", "Name"), "a");
  EXPECT_EQ(field("twice", "Key 1", "Type"), "string");
  EXPECT_EQ(field("twice", "Key 1", "Value"), "text");
}

// Each name must get a file of its own inside the producer's directory, and be found again by that
// name. The list holds names that a file system treats specially, names that could collide once
// encoded, and names too long for a file name.
TEST_F(Event2Test, EveryNameKeepsAFileOfItsOwn) {
  // The two long names differ only in their 255th character, so cutting a name short to make it
  // fit would give both the same file.
  const std::string long_a(255, 'a');
  const std::string long_b = std::string(254, 'a') + "b";
  const std::vector<std::string> names = {
      ".",           "..",        "...xml",
      "a%2F",        "a/",        "a/../../escape",
      "line\nbreak", "tab\there", "\xff\xfe invalid",
      "K\u00fcche",  "%",         "~",
      long_a,        long_b,      std::string(300, '/'),
  };
  for (const std::string &name : names) {
    g_autofree gchar *shown = g_strescape(name.c_str(), nullptr);
    SCOPED_TRACE(shown);
    EXPECT_EQ(add_simple(name), "");
  }
  std::map<std::string, std::string> contents = registry_contents(root_);
  // Two names sharing a file would leave fewer entries than names, since the later add replaces
  // the earlier.
  EXPECT_EQ(contents.size(), names.size());
  for (const std::string &name : names) EXPECT_EQ(contents.count(name), 1u);
  // Nothing was written outside the producer's directory.
  std::vector<std::string> top;
  for (const auto &entry : std::filesystem::directory_iterator(root_)) {
    top.push_back(entry.path().filename().string());
  }
  // The producer's directory is the only entry at the top, so "..", "a/../../escape" and the
  // slashes did not lead out of it.
  EXPECT_EQ(top, std::vector<std::string>{"kel_install"});
  for (const std::string &entry : producer_entries(root_)) {
    EXPECT_LE(entry.size(), kRegistryMaxFileName);
    EXPECT_TRUE(registry_is_declaration_file(entry.c_str())) << entry;
  }
  // Removal has to arrive at the same file from the name alone, for the long names too.
  for (const std::string &name : names) EXPECT_EQ(remove(name), "");
  EXPECT_TRUE(producer_entries(root_).empty());
}

// The refusal comes from the add request, not from the encoding: RegistryName.ShortNamesRoundTrip
// encodes the empty name like others.
TEST_F(Event2Test, AddRefusesTheEmptyName) {
  EXPECT_EQ(add_simple(""), "cannot add declaration \"\": the name is empty");
  EXPECT_TRUE(producer_entries(root_).empty());
}

TEST_F(Event2Test, AddReplacesAtomicallyAndLeavesNoTemporaryFile) {
  ASSERT_EQ(add_simple("door", 1), "");
  ASSERT_EQ(add_simple("door", 2), "");
  EXPECT_EQ(field("door", "Key 1", "Value"), "2");
  // The listing is compared whole, so a temporary file left by either add would show up beside
  // door.decl.
  EXPECT_EQ(producer_entries(root_), std::vector<std::string>{"door.decl"});
}

TEST_F(Event2Test, IntegerValuesAreWrittenInDecimal) {
  // Every digit count, both signs, and the two ends of the range.
  const gint32 values[] = {0,    7,         -1,         -7,         10,        99,
                           -100, 123456789, 1000000000, G_MAXINT32, G_MININT32};
  g_autoptr(EventDeclaration) declaration = event_declaration_new(0);
  for (gsize i = 0; i < G_N_ELEMENTS(values); ++i) {
    const std::string key = "k" + std::to_string(i);
    ASSERT_TRUE(
        event_declaration_add_key_value(declaration, key.c_str(), &values[i], VALUE_TYPE_INTEGER));
  }
  ASSERT_EQ(add("numbers", declaration), "");
  for (gsize i = 0; i < G_N_ELEMENTS(values); ++i) {
    // Value i was added under the name "k" and i, but its group counts from 1: values[0] is in
    // "Key 1".
    EXPECT_EQ(field("numbers", "Key " + std::to_string(i + 1), "Value"), std::to_string(values[i]));
  }
}

TEST_F(Event2Test, DoubleValuesAreWrittenAsGLibWritesThem) {
  // Round and unround values, both zeros, the exponent forms, the ends of the
  // range, a subnormal, infinities and a NaN: each as g_ascii_dtostr gives it.
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  // -0.0 and 0.0 compare equal as numbers but have different texts. 5e-324 is the smallest
  // subnormal, while G_MINDOUBLE is the smallest normal value.
  const double values[] = {
      2.5,    0.1,       1.0 / 3,     -0.0,
      0.0,    1e16,      1e17,        1e-5,
      1e-4,   -123.456,  G_MAXDOUBLE, G_MINDOUBLE,
      5e-324, kInfinity, -kInfinity,  std::numeric_limits<double>::quiet_NaN()};
  g_autoptr(EventDeclaration) declaration = event_declaration_new(0);
  for (gsize i = 0; i < G_N_ELEMENTS(values); ++i) {
    const std::string key = "k" + std::to_string(i);
    ASSERT_TRUE(
        event_declaration_add_key_value(declaration, key.c_str(), &values[i], VALUE_TYPE_DOUBLE));
  }
  ASSERT_EQ(add("reals", declaration), "");
  for (gsize i = 0; i < G_N_ELEMENTS(values); ++i) {
    gchar expected[G_ASCII_DTOSTR_BUF_SIZE];
    g_ascii_dtostr(expected, sizeof expected, values[i]);
    // Compares text, not numbers: a NaN is not equal to itself, and the sign of a zero would be
    // lost. The expected text is computed by GLib at run time, so the test does not fix the
    // spelling of infinities or NaN.
    EXPECT_EQ(field("reals", "Key " + std::to_string(i + 1), "Value"), expected) << values[i];
  }
}

TEST_F(Event2Test, KeysAreFoundByNameInSmallAndLargeDeclarations) {
  // Small declarations are searched in order and large ones through a name
  // table: each size finds an early, a middle and the last key again, and a
  // key defined again keeps its place instead of being added twice.
  for (const int count : {3, 31, 32, 33, 100}) {
    g_autoptr(EventDeclaration) declaration = event_declaration_new(0);
    for (int i = 0; i < count; ++i) {
      ASSERT_TRUE(event_declaration_add_key(declaration, ("k" + std::to_string(i)).c_str(),
                                            VALUE_TYPE_STRING));
    }
    // For 100 keys these are k0, k50 and k99. Each differs from the key used just before it, so
    // the first call has to search by name; the call for the name space then meets the same key
    // again.
    for (const int i : {0, count / 2, count - 1}) {
      const std::string key = "k" + std::to_string(i);
      const std::string value = "again " + key;
      ASSERT_TRUE(event_declaration_add_key_value(declaration, key.c_str(), value.c_str(),
                                                  VALUE_TYPE_STRING));
      ASSERT_TRUE(event_declaration_set_name_space(declaration, key.c_str(), "urn:again"));
    }
    // A name that was never added must not match the key used last.
    EXPECT_FALSE(event_declaration_set_name_space(declaration, "missing", "urn:x"));
    // A name for each size, so a later round does not replace the file of an earlier one.
    const std::string name = "keys" + std::to_string(count);
    ASSERT_EQ(add(name, declaration), "");
    EXPECT_EQ(field(name, "Declaration", "Keys"), std::to_string(count));
    for (const int i : {0, count / 2, count - 1}) {
      const std::string group = "Key " + std::to_string(i + 1);
      EXPECT_EQ(field(name, group, "Name"), "k" + std::to_string(i)) << count;
      EXPECT_EQ(field(name, group, "Value"), "again k" + std::to_string(i)) << count;
      EXPECT_EQ(field(name, group, "NameSpace"), "urn:again") << count;
    }
  }
}

TEST_F(Event2Test, RemoveWithdrawsOrSaysWhatIsMissing) {
  ASSERT_EQ(add_simple("door"), "");
  EXPECT_EQ(remove("door"), "");
  EXPECT_TRUE(producer_entries(root_).empty());
  // The same request succeeds once and then fails, which shows that the first removal took effect
  // and that a missing declaration is an error, not a silent success.
  EXPECT_EQ(remove("door"), "no declaration \"door\" is registered for producer \"kel_install\"");
  // The line feed appears as backslash and n, so the error stays on one line.
  EXPECT_EQ(remove("new\nline"),
            "no declaration \"new\\nline\" is registered for producer \"kel_install\"");
}

TEST_F(Event2Test, StorageFailureIsAnswered) {
  // A regular file where a directory is needed makes creation fail, whatever rights the test runs
  // with.
  write_file(root_, "a file where the registry directory should be");
  std::string error = add_simple("door");
  // rfind with position 0 can only match at the start, so this is a test for the prefix. What
  // follows "cannot create " is left open.
  EXPECT_EQ(error.rfind("cannot store declaration \"door\": cannot create ", 0), 0u) << error;
}

TEST_F(Event2Test, FreeCancelsOutstandingAnswers) {
  Answers answers;
  // No declaration is given, so this request has a bad argument; its answer is owed all the same,
  // and cancelled like the other.
  event_producer_add_declaration(producer_, "door", nullptr, count_answer, &answers);
  event_producer_remove_declaration(producer_, "door", count_answer, &answers);
  // Freed before the context has run, while both answers wait as idle sources. |answers| lives on
  // the stack, so an answer delivered later would write to memory that is gone.
  event_producer_free(producer_);
  // Keeps TearDown from freeing the producer a second time.
  producer_ = nullptr;
  drain_main_context();
  EXPECT_EQ(answers.count, 0);
}

// A success between two failures would not show a swap of the failures, so the success comes
// first. A request refused at once, such as the empty name, must still wait its turn behind the
// earlier ones.
TEST_F(Event2Test, AnswersComeInRequestOrder) {
  Answers answers;
  g_autoptr(EventDeclaration) declaration = event_declaration_new(0);
  event_producer_add_declaration(producer_, "one", declaration, count_answer, &answers);
  event_producer_remove_declaration(producer_, "missing", count_answer, &answers);
  event_producer_add_declaration(producer_, "", declaration, count_answer, &answers);
  drain_main_context();
  ASSERT_EQ(answers.count, 3);
  EXPECT_EQ(answers.errors[0], "");
  EXPECT_NE(answers.errors[1], "");
  EXPECT_NE(answers.errors[2], "");
}

TEST(RegistryName, ShortNamesRoundTrip) {
  const std::vector<std::string> names = {
      "", ".", "..", "a%2F", "a/b", "line\nbreak", "\xff", "plain_name-1", "~"};
  for (const std::string &name : names) {
    g_autofree gchar *stem = registry_encode_name(name.c_str());
    // Without a slash the stem stays one path component. Without a dot it cannot be "." or "..",
    // nor be taken for a name with a suffix of its own.
    EXPECT_EQ(strchr(stem, '/'), nullptr);
    EXPECT_EQ(strchr(stem, '.'), nullptr);
    gsize length = 0;
    g_autofree gchar *back = registry_decode_name(stem, &length);
    ASSERT_NE(back, nullptr) << stem;
    // Built from pointer and length, so the comparison covers the bytes exactly as decoded, with
    // no regard to their encoding.
    EXPECT_EQ(std::string(back, length), name);
  }
}

TEST(RegistryName, TemporaryFilesAreNotDeclarations) {
  EXPECT_TRUE(registry_is_declaration_file("door.decl"));
  EXPECT_TRUE(registry_is_declaration_file(".decl"));  // the empty name's file
  EXPECT_FALSE(registry_is_declaration_file(".tmp-ABC123"));
  EXPECT_FALSE(registry_is_declaration_file("door.decl.tmp"));
  // An encoded stem holds no dot, so a name with a second one cannot come from the registry.
  EXPECT_FALSE(registry_is_declaration_file("a.b.decl"));
}

}  // namespace

namespace {

// The pid of a process that has ended.
int ended_pid() {
  // g_spawn_async wants an array of mutable strings that ends in NULL, hence the cast. The "true"
  // command does nothing and exits at once.
  gchar *argv[] = {const_cast<gchar *>("true"), nullptr};
  GPid pid = 0;
  // G_SPAWN_DO_NOT_REAP_CHILD leaves the child to the waitpid below; without it GLib would reap
  // the child itself and no usable pid would come back.
  EXPECT_TRUE(
      g_spawn_async(nullptr, argv, nullptr,
                    static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD),
                    nullptr, nullptr, &pid, nullptr));
  int status = 0;
  // Waits for the end and also reaps the child. Until then it would be a zombie, whose pid still
  // counts as existing.
  waitpid(pid, &status, 0);
  return pid;
}

TEST_F(Event2Test, LeftoversOfEndedRunsAreRemovedOthersStay) {
  ASSERT_EQ(add_simple("door"), "");
  const std::string dir = producer_dir(root_);
  const std::string dead = ".tmp-" + std::to_string(ended_pid()) + "-AbCdEf";
  // The test's own pid stands for a run still at work, whose half-written file must not be
  // touched.
  const std::string live = ".tmp-" + std::to_string(getpid()) + "-AbCdEf";
  write_file(dir + "/" + dead, "[Declaration]\nName=cut");
  write_file(dir + "/" + live, "[Declaration]\nName=being written");
  // No pid can be read from this name, so nothing proves that its writer has ended, and it stays.
  write_file(dir + "/.tmp-notapid", "unknown");
  // A new producer cleans before its first change.
  event_producer_free(producer_);
  producer_ = event_producer_new("kel_install");
  // The removal is the first change of the new producer and so brings on the cleaning. It also
  // takes away door.decl, which leaves only temporary files to list.
  ASSERT_EQ(remove("door"), "");
  // Compared in order: the live file's pid starts with a digit, which sorts before the "n" of
  // "notapid".
  EXPECT_EQ(producer_entries(root_), (std::vector<std::string>{live, ".tmp-notapid"}));
}

}  // namespace
