// The server in-process, message by message: the exit status of each way the
// lifecycle ends, diagnostics published only once the input is drained
// (the latest text wins), hovers and quick fixes of the current text.
#include "validate/lsp/server.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "validate/lsp/json_rpc.h"
#include "validate/lsp/uri.h"

namespace {

// Drives a Server without any framing: the sender stores each body in |sent|, and the tests look
// through that record. The sender holds |this|, so a Session must not be copied or moved.
struct Session {
  Session()
      : server([this](const std::string &body) {
          // Returning false instead would count as a lost output and end the server after its
          // first message.
          sent.push_back(body);
          return true;
        }) {}

  void send(const std::string &json) { server.receive(json); }
  // Opens |uri| with |text| and runs its check.
  void open(const std::string &uri, const std::string &text) {
    // |uri| and |text| are pasted into the JSON as they are, so they must hold no quote, backslash
    // or line break.
    send(R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":{"uri":")" +
         uri + R"(","languageId":"xml","version":1,"text":")" + text + R"("}}})");
    // Opening alone publishes nothing; the check waits until the input is drained.
    server.idle();
  }
  void initialize() {
    // No position encodings are offered, so the session counts characters in utf-16. This answer
    // is the first one, which puts it at index 0 of of("").
    send(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"capabilities":{}}})");
    send(R"({"jsonrpc":"2.0","method":"initialized","params":{}})");
  }
  // The messages sent of |method| (or the answers, for an empty one).
  std::vector<JsonNodeOwner> of(const std::string &method) const {
    std::vector<JsonNodeOwner> found;
    for (const std::string &body : sent) {
      JsonNodeOwner node(json_from_string(body.c_str(), nullptr));
      const char *m = string_member(object_of(node.get()), "method");
      // An answer is recognised by its lack of a "method" member, so error answers are found as
      // well as results.
      if (method.empty() ? m == nullptr : m != nullptr && method == m)
        found.push_back(std::move(node));
    }
    return found;
  }

  // Declared before |server|, so it exists before the server can send and outlives it on
  // destruction.
  std::vector<std::string> sent;
  Server server;
};

// The result points into |node|'s tree and is valid only while |node| lives.
JsonObject *params_of(const JsonNodeOwner &node) {
  return object_member(object_of(node.get()), "params");
}

// done() and the status are checked apart: after shutdown alone the server still waits for exit,
// and its status would be 1 if the input ended there. A shutdown before initialize is refused and
// does not count, so exit then gives 1.
TEST(Server, TheExitStatusIsZeroAfterShutdownAndExitOnly) {
  const char *shutdown = R"({"jsonrpc":"2.0","id":2,"method":"shutdown"})";
  const char *exit = R"({"jsonrpc":"2.0","method":"exit"})";
  const struct {
    const char *name;
    bool initialize;
    std::vector<const char *> messages;
    bool done;
    int status;
  } cases[] = {
      {"shutdown, exit", true, {shutdown, exit}, true, 0},
      // Some clients write no params as null.
      {"shutdown, exit with null params",
       true,
       {R"({"jsonrpc":"2.0","id":2,"method":"shutdown","params":null})",
        R"({"jsonrpc":"2.0","method":"exit","params":null})"},
       true,
       0},
      {"exit alone", true, {exit}, true, 1},
      {"shutdown alone", true, {shutdown}, false, 1},
      {"nothing", true, {}, false, 1},
      {"exit before initialize", false, {exit}, true, 1},
      {"shutdown before initialize, exit", false, {shutdown, exit}, true, 1},
  };
  for (const auto &c : cases) {
    // A fresh server for each case, because the lifecycle flags are never reset.
    Session run;
    if (c.initialize) run.initialize();
    for (const char *message : c.messages) run.send(message);
    EXPECT_EQ(run.server.done(), c.done) << c.name;
    EXPECT_EQ(run.server.exit_status(), c.status) << c.name;
  }
}

TEST(Server, EachSetOfSettingsIsToldOfOnceAfterTheAnswer) {
  Session session;
  session.send(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"capabilities":{},)"
               R"("initializationOptions":{"severity":{"bogus":"off","number-octal":"loud",)"
               R"("duplicate-key":3}}}})");
  // Nothing before the answer to initialize.
  ASSERT_FALSE(session.sent.empty());
  EXPECT_EQ(string_member(object_of(session.of("").front().get()), "method"), nullptr);
  // Looks at the very first body sent, so a warning sent ahead of the answer would fail here.
  EXPECT_NE(session.sent.front().find("\"result\""), std::string::npos);
  session.send(R"({"jsonrpc":"2.0","method":"initialized","params":{}})");
  // Copies the texts into strings, because the parsed messages they point into are freed when the
  // lambda returns.
  const auto told = [&session] {
    std::vector<std::string> messages;
    for (const JsonNodeOwner &m : session.of("window/showMessage"))
      messages.emplace_back(string_member(params_of(m), "message"));
    return messages;
  };
  const auto mentions = [](const std::vector<std::string> &messages, const char *word) {
    return std::count_if(messages.begin(), messages.end(), [word](const std::string &m) {
      return m.find(word) != std::string::npos;
    });
  };
  const std::vector<std::string> initial = told();
  // One message for each fault: a name that is not known, a level that is not known, and a number
  // where a level belongs.
  ASSERT_EQ(initial.size(), 3U);
  EXPECT_EQ(mentions(initial, "bogus"), 1);
  EXPECT_EQ(mentions(initial, "loud"), 1);
  EXPECT_EQ(mentions(initial, "duplicate-key"), 1);

  // A good change tells nothing more; a bad one tells its own fault alone.
  session.send(R"({"jsonrpc":"2.0","method":"workspace/didChangeConfiguration",)"
               R"("params":{"settings":{"severity":{"duplicate-tag":"off"}}}})");
  // The policy was rebuilt from both sets of settings, yet the three initial faults are not told
  // again.
  EXPECT_EQ(told().size(), 3U);
  session.send(R"({"jsonrpc":"2.0","method":"workspace/didChangeConfiguration",)"
               R"("params":{"settings":{"severity":{"load-failed":"off"}}}})");
  const std::vector<std::string> after = told();
  ASSERT_EQ(after.size(), 4U);
  // |sent| keeps the order of sending, so index 3 is the message that the last change caused.
  EXPECT_NE(after[3].find("load-failed"), std::string::npos);
}

TEST(Server, DiagnosticsComeOnceTheInputIsDrainedForTheLatestText) {
  Session run;
  run.initialize();
  run.send(R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":
    {"uri":"untitled:a","languageId":"xml","version":1,"text":"<Declaration/>"}}})");
  // The texts hold 020, 030, 040 and 050 in turn, with no idle() between them, so a check of any
  // but the last would show a different number.
  for (int version = 2; version <= 5; ++version) {
    run.send(R"({"jsonrpc":"2.0","method":"textDocument/didChange","params":{"textDocument":
      {"uri":"untitled:a","version":)" +
             std::to_string(version) +
             R"(},"contentChanges":[{"text":"<Declaration><Item><Key>k</Key><Integer>0)" +
             std::to_string(version) + R"(0</Integer></Item></Declaration>"}]}})");
  }
  EXPECT_TRUE(run.of("textDocument/publishDiagnostics").empty());
  run.server.idle();
  const std::vector<JsonNodeOwner> published = run.of("textDocument/publishDiagnostics");
  // Five versions of the text, one publication: the versions in between are never reported.
  ASSERT_EQ(published.size(), 1u);
  JsonObject *params = params_of(published[0]);
  EXPECT_EQ(integer_member(params, "version"), 5);
  JsonArray *diagnostics = array_member(params, "diagnostics");
  // Only the last text's fault is listed. Octal 050 is 5 * 8 = 40, the value the message below
  // gives.
  ASSERT_EQ(json_array_get_length(diagnostics), 1u);
  JsonObject *d = json_array_get_object_element(diagnostics, 0);
  EXPECT_STREQ(string_member(d, "code"), "number-octal");
  EXPECT_STREQ(string_member(d, "message"),
               "Integer \"050\" starts with 0, so it is octal: it reads as 40");
  // 2 is the protocol's number for a warning.
  EXPECT_EQ(integer_member(d, "severity"), 2);
  EXPECT_STREQ(string_member(d, "source"), "event-declaration-validate");
  // The range is the number's text: "<Declaration><Item><Key>k</Key><Integer>" is 40 long.
  JsonObject *range = object_member(d, "range");
  EXPECT_EQ(integer_member(object_member(range, "start"), "character"), 40);
  // The end is exclusive: 40 plus the three characters of 050.
  EXPECT_EQ(integer_member(object_member(range, "end"), "character"), 43);
  // Nothing new, nothing more.
  run.server.idle();
  // An idle() with no change since the last one must stay silent.
  EXPECT_EQ(run.of("textDocument/publishDiagnostics").size(), 1u);
}

// A change checks the document's directory again; what is the same as before,
// another open document and a file not open, is not published again.
TEST(Server, OnlyWhatChangedIsPublishedAgain) {
  // Valid content, so that the only finding at first is about the name of the third file.
  const std::string valid =
      "<Declaration><Item><Key>k</Key><Integer>1</Integer></Item></Declaration>";
  TempDir dir;
  write_file(dir / "a.xml", valid);
  write_file(dir / "b.xml", valid);
  write_file(dir / "c.xml~", valid);  // a name warning, under its own URI
  const std::string a = file_uri_of_path(dir / "a.xml");
  const std::string b = file_uri_of_path(dir / "b.xml");
  const std::string c = file_uri_of_path(dir / "c.xml~");
  Session run;
  run.initialize();
  run.open(a, valid);
  run.open(b, valid);
  // Lists the URIs published from index |from| on, so that a test can look at what came after a
  // given moment.
  const auto uris = [&run](std::size_t from) {
    std::vector<std::string> published;
    const std::vector<JsonNodeOwner> all = run.of("textDocument/publishDiagnostics");
    for (std::size_t i = from; i < all.size(); ++i)
      published.emplace_back(string_member(params_of(all[i]), "uri"));
    return published;
  };
  const std::vector<std::string> opened = uris(0);
  // Opening the second document checks the same directory again, but the unchanged finding must
  // not be sent twice.
  EXPECT_EQ(std::count(opened.begin(), opened.end(), c), 1) << "the file not open";
  EXPECT_EQ(std::count(opened.begin(), opened.end(), b), 1);

  // Counted before the change, so that the comparison below sees only what the change caused.
  const std::size_t before = run.of("textDocument/publishDiagnostics").size();
  run.send(
      R"({"jsonrpc":"2.0","method":"textDocument/didChange","params":{"textDocument":{"uri":")" +
      a + R"(","version":2},"contentChanges":[{"text":")" +
      "<Declaration><Item><Key>k</Key><Integer>010</Integer></Item></Declaration>" + R"("}]}})");
  run.server.idle();
  // Exactly one publication: 010 alters the diagnostics of the first file alone, though the check
  // covers its whole directory.
  EXPECT_EQ(uris(before), std::vector<std::string>{a});
}

TEST(Server, HoversAndFixesAreOfTheCurrentText) {
  Session run;
  run.initialize();
  // This text is checked and published, so a hover that used old results would answer for it and
  // not for the change that follows.
  run.open("untitled:b", "<Declaration/>");
  // A change not yet checked: the hover and the fixes check it first.
  run.send(R"({"jsonrpc":"2.0","method":"textDocument/didChange","params":{"textDocument":
    {"uri":"untitled:b","version":2},"contentChanges":[{"text":"<Declaration><Item><Key>k</Key><Boolean>true</Boolean></Item></Declaration>"}]}})");
  // The text "true" spans characters 40 to 44, so 42 lies inside it.
  run.send(
      R"({"jsonrpc":"2.0","id":7,"method":"textDocument/hover","params":{"textDocument":{"uri":"untitled:b"},
    "position":{"line":0,"character":42}}})");
  // Character 3 is within the name of the first tag, where no diagnostic lies.
  run.send(
      R"({"jsonrpc":"2.0","id":8,"method":"textDocument/hover","params":{"textDocument":{"uri":"untitled:b"},
    "position":{"line":0,"character":3}}})");
  // The line is 75 characters long. An end of 90 does no harm, as positions are only compared, not
  // looked up in the text.
  run.send(
      R"({"jsonrpc":"2.0","id":9,"method":"textDocument/codeAction","params":{"textDocument":{"uri":"untitled:b"},
    "range":{"start":{"line":0,"character":0},"end":{"line":0,"character":90}},"context":{"diagnostics":[]}}})");
  run.send(
      R"({"jsonrpc":"2.0","id":10,"method":"textDocument/codeAction","params":{"textDocument":{"uri":"untitled:b"},
    "range":{"start":{"line":0,"character":0},"end":{"line":0,"character":90}},"context":{"diagnostics":[],"only":["refactor"]}}})");
  const std::vector<JsonNodeOwner> answers = run.of("");
  // The answers to initialize, two hovers and two code actions, in the order asked. The indexes
  // below depend on it.
  ASSERT_EQ(answers.size(), 5u);
  JsonObject *hover = object_member(object_of(answers[1].get()), "result");
  EXPECT_STREQ(string_member(object_member(hover, "contents"), "kind"), "markdown");
  EXPECT_TRUE(g_str_has_prefix(string_member(object_member(hover, "contents"), "value"),
                               "boolean-not-0-or-1 (warning)"));
  // Nothing to show is a result of null, which must be present in the answer.
  EXPECT_TRUE(JSON_NODE_HOLDS_NULL(json_object_get_member(object_of(answers[2].get()), "result")));
  JsonArray *actions = array_member(object_of(answers[3].get()), "result");
  ASSERT_EQ(json_array_get_length(actions), 2u);
  JsonObject *first = json_array_get_object_element(actions, 0);
  EXPECT_STREQ(string_member(first, "title"), "Write 1 for \"true\"");
  EXPECT_STREQ(string_member(first, "kind"), "quickfix");
  EXPECT_TRUE(json_object_get_boolean_member(first, "isPreferred"));
  // Edits are grouped by document URI, here the one the document was opened with.
  JsonArray *edits =
      array_member(object_member(object_member(first, "edit"), "changes"), "untitled:b");
  ASSERT_EQ(json_array_get_length(edits), 1u);
  EXPECT_STREQ(string_member(json_array_get_object_element(edits, 0), "newText"), "1");
  // The same range as before gives an empty list once the client asks for refactorings only.
  EXPECT_EQ(json_array_get_length(array_member(object_of(answers[4].get()), "result")), 0u);
}

TEST(Server, ClosingClearsAndForgets) {
  Session run;
  run.initialize();
  run.open("untitled:c", "<x/>");
  run.send(
      R"({"jsonrpc":"2.0","method":"textDocument/didClose","params":{"textDocument":{"uri":"untitled:c"}}})");
  run.server.idle();
  const std::vector<JsonNodeOwner> published = run.of("textDocument/publishDiagnostics");
  // The first publication comes from the check on opening, the second from closing.
  ASSERT_EQ(published.size(), 2u);
  EXPECT_EQ(json_array_get_length(array_member(params_of(published[0]), "diagnostics")), 1u);
  // The empty list makes the client drop the diagnostic it still shows.
  EXPECT_EQ(json_array_get_length(array_member(params_of(published[1]), "diagnostics")), 0u);
  // A closed document has no version to report.
  EXPECT_FALSE(json_object_has_member(params_of(published[1]), "version"));
  run.send(
      R"({"jsonrpc":"2.0","id":3,"method":"textDocument/hover","params":{"textDocument":{"uri":"untitled:c"},
    "position":{"line":0,"character":0}}})");
  // Index 0 answers initialize, so index 1 is the hover. A document that is no longer known gives
  // a null result, not an error.
  EXPECT_TRUE(
      JSON_NODE_HOLDS_NULL(json_object_get_member(object_of(run.of("")[1].get()), "result")));
}

}  // namespace
