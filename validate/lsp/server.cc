/*
 * Turns each message body into state changes, answers and published diagnostics. receive() sorts a
 * body by kind and passes it to request() or notification(), which consult the lifecycle flags
 * before they act. Document and policy changes go into the workspace, which reports back through
 * publish() and tell(). Waiting checks run in idle(), while a hover or a code action refreshes its
 * own document first, so that it answers for the current text. All output passes through send(),
 * and the encoding settled in initialize() governs each position read or written afterwards.
 */
#include "validate/lsp/server.h"

#include <malloc.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "validate/explain.h"
#include "validate/lsp/fixes.h"
#include "validate/lsp/json_rpc.h"
#include "validate/lsp/markdown.h"
#include "validate/lsp/settings.h"

#ifndef EDH_PROJECT_VERSION
#error "EDH_PROJECT_VERSION must give the project's version"
#endif

namespace {

// Serves as the source of each diagnostic, the prefix of messages to the user and the server's
// name in the answer to initialize.
constexpr char kSource[] = "event-declaration-validate";

// The protocol's DiagnosticSeverity and MessageType.
constexpr gint64 kSeverityError = 1;
constexpr gint64 kSeverityWarning = 2;
// Equal to kSeverityWarning by the protocol's numbering only; the two belong to different
// enumerations and are not interchangeable.
constexpr gint64 kMessageWarning = 2;
// TextDocumentSyncKind.Full.
constexpr gint64 kSyncFull = 1;
// A document this large, closed, gives its memory back to the system.
constexpr gsize kLargeDocumentBytes = gsize{256} * 1024;

// Takes over the caller's reference to |object|: freeing the node frees the object, so the caller
// must not release it as well.
JsonNode *object_node(JsonObject *object) {
  JsonNode *node = json_node_new(JSON_NODE_OBJECT);
  json_node_take_object(node, object);
  return node;
}

// Takes over the reference without copying, so the caller's |array| pointer stays usable while the
// node lives; code_actions() goes on filling its array that way.
JsonNode *array_node(JsonArray *array) {
  JsonNode *node = json_node_new(JSON_NODE_ARRAY);
  json_node_take_array(node, array);
  return node;
}

// |p| must already count characters in the client's encoding, since nothing is converted here.
JsonObject *position_json(LspPosition p) {
  JsonObject *object = json_object_new();
  json_object_set_int_member(object, "line", p.line);
  json_object_set_int_member(object, "character", p.character);
  return object;
}

// A position given by the client; nothing when it is not one.
std::optional<LspPosition> position_of(JsonObject *object) {
  const std::optional<gint64> line = integer_member(object, "line");
  const std::optional<gint64> character = integer_member(object, "character");
  // Checked before the narrowing casts below: a line of 4294967296 would otherwise wrap to 0 and
  // point at the wrong place.
  if (!line || !character || *line < 0 || *character < 0 || *line > G_MAXUINT32 ||
      *character > G_MAXUINT32)
    return std::nullopt;
  return LspPosition{static_cast<guint32>(*line), static_cast<guint32>(*character)};
}

// Strict order, line first. Equal positions are not before each other, so callers that rule out a
// span with it still accept a position that touches either end.
bool before(LspPosition a, LspPosition b) {
  return a.line != b.line ? a.line < b.line : a.character < b.character;
}

// The URI of params.textDocument, or NULL.
const char *document_uri(JsonObject *params) {
  return string_member(object_member(params, "textDocument"), "uri");
}

}  // namespace

// Both callbacks hold |this|, so a Server has to stay at the address where it was built; a copy
// would have a workspace that reports to the first object.
Server::Server(Sender send)
    : send_(std::move(send)),
      workspace_(
          [this](const std::string &uri, std::optional<gint64> version, const FileDiagnostics &file,
                 const TextLines *lines) { publish(uri, version, file, lines); },
          [this](const std::string &message) { tell(message); }) {}

void Server::send(const std::string &body) {
  // One failed write silences the server for good: done_ also makes receive() and idle() return at
  // once, and the caller sees it through done().
  if (done_) return;
  if (!send_(body)) done_ = true;  // the output is gone: nobody hears the rest
}

// Shown to the user as a warning. |node| owns the whole tree and frees it on return, after the
// body has been written as a string.
void Server::tell(const std::string &message) {
  JsonObject *params = json_object_new();
  json_object_set_int_member(params, "type", kMessageWarning);
  json_object_set_string_member(params, "message", (std::string(kSource) + ": " + message).c_str());
  g_autoptr(JsonNode) node = object_node(params);
  send(notification_message("window/showMessage", node));
}

// |from| and |to| are offsets into the text that |lines| was built from; with another text's lines
// the positions would be wrong. The end is exclusive, so equal offsets give an insertion point.
JsonNode *Server::range_json(gsize from, gsize to, const TextLines &lines) const {
  JsonObject *range = json_object_new();
  json_object_set_object_member(range, "start", position_json(lines.lsp_of(from, encoding_)));
  json_object_set_object_member(range, "end", position_json(lines.lsp_of(to, encoding_)));
  return object_node(range);
}

JsonNode *Server::diagnostic_json(const Diagnostic &d, const TextLines *lines) const {
  JsonObject *object = json_object_new();
  if (lines != nullptr) {
    // Two conversions: the span's own positions become offsets, and range_json() then counts them
    // in the client's encoding.
    json_object_set_member(
        object, "range",
        range_json(lines->offset_of(d.span.from), lines->offset_of(d.span.to), *lines));
  } else {
    // A file that is not open: only its directory checks, about it as a whole.
    const TextLines none("");
    // Offsets 0 and 0 in an empty text give the range 0:0 to 0:0, because the protocol demands a
    // range even where no text is at hand.
    json_object_set_member(object, "range", range_json(0, 0, none));
  }
  // Any level other than kError is shown as a warning.
  json_object_set_int_member(object, "severity",
                             d.level == Level::kError ? kSeverityError : kSeverityWarning);
  json_object_set_string_member(object, "code", code_info(d.code).name);
  json_object_set_string_member(object, "source", kSource);
  json_object_set_string_member(object, "message", d.message.c_str());
  return object_node(object);
}

void Server::publish(const std::string &uri, std::optional<gint64> version,
                     const FileDiagnostics &file, const TextLines *lines) {
  JsonObject *params = json_object_new();
  json_object_set_string_member(params, "uri", uri.c_str());
  // Left out when there is none, as for a file that is not open, so the client does not tie the
  // list to a text version.
  if (version) json_object_set_int_member(params, "version", *version);
  JsonArray *diagnostics = json_array_new();
  // An empty list is still sent: each publication replaces the client's former list for the URI,
  // and that is how old diagnostics disappear.
  for (const Diagnostic &d : file.diagnostics) {
    json_array_add_element(diagnostics, diagnostic_json(d, lines));
  }
  json_object_set_array_member(params, "diagnostics", diagnostics);
  g_autoptr(JsonNode) node = object_node(params);
  send(notification_message("textDocument/publishDiagnostics", node));
}

// Runs policy_of() only for its complaints and drops the policy. |problems| comes by value because
// those complaints join the ones found while the settings were read.
void Server::tell_problems(const std::vector<std::string> &settings,
                           std::vector<std::string> problems) {
  (void)policy_of(settings, &problems);
  for (const std::string &problem : problems) tell(problem);
}

// Joins the initial settings and the configured ones, in that order, so a new configuration does
// not lose what initialize gave. Problems are not collected here, since tell_problems() has
// reported them and they would be told twice.
void Server::apply_settings() {
  std::vector<std::string> all = initial_settings_;
  all.insert(all.end(), configured_settings_.begin(), configured_settings_.end());
  workspace_.set_policy(policy_of(all, nullptr));
  // Earlier diagnostics were made under the old policy, so the documents need checking again after
  // set_policy(), not before it.
  workspace_.recheck_all();
}

void Server::receive(std::string_view body) {
  // Whatever is still in the input after exit or a failed write is dropped, without even an error
  // answer.
  if (done_) return;
  const Incoming message(body);
  switch (message.kind()) {
    case Incoming::Kind::kUnreadable:
      send(error_message(message.id(), RpcError::kParseError, message.why()));
      return;
    case Incoming::Kind::kInvalid:
      send(error_message(message.id(), RpcError::kInvalidRequest, message.why()));
      return;
    case Incoming::Kind::kResponse: return;  // the server asks nothing
    case Incoming::Kind::kRequest:
      request(message.method(), message.id(), message.params());
      return;
    case Incoming::Kind::kNotification: notification(message.method(), message.params()); return;
  }
}

// JSON-RPC wants a null id where the request's id cannot be known, so a null node is passed
// explicitly. No lifecycle state changes.
void Server::refuse(const std::string &why) {
  g_autoptr(JsonNode) null = json_node_new(JSON_NODE_NULL);
  send(error_message(null, RpcError::kInvalidRequest, why));
}

void Server::idle() {
  // Checks left over at shutdown do not run, so nothing is published between the answer to
  // shutdown and exit.
  if (!done_ && initialized_ && !shutdown_) workspace_.run_pending();
}

void Server::request(const std::string &method, JsonNode *id, JsonNode *params_node) {
  JsonObject *params = object_of(params_node);
  // The order of the tests matters: initialize has to come before the initialized_ test, which
  // refuses every other request until then. A repeated initialize is refused here too, even after
  // shutdown.
  if (method == "initialize") {
    if (initialized_) {
      send(error_message(id, RpcError::kInvalidRequest, "initialize was sent before"));
      return;
    }
    std::vector<std::string> problems;
    g_autoptr(JsonNode) result = initialize(params, &problems);
    send(result_message(id, result));
    // What the initialization options got wrong, once the client has the
    // answer.
    tell_problems(initial_settings_, std::move(problems));
    apply_settings();
    return;
  }
  if (!initialized_) {
    send(error_message(id, RpcError::kServerNotInitialized, "the server is not initialized"));
    return;
  }
  if (shutdown_) {
    send(error_message(id, RpcError::kInvalidRequest, "the server is shut down"));
    return;
  }
  if (method == "shutdown") {
    // Set only for an accepted request. A shutdown sent before initialize was refused above, so a
    // following exit still ends with status 1.
    shutdown_ = true;
    send(result_message(id, nullptr));
    return;
  }
  const bool hover = method == "textDocument/hover";
  if (hover || method == "textDocument/codeAction") {
    // hover() and code_actions() rely on this test: they pass the URI to the workspace without
    // looking at it again.
    if (document_uri(params) == nullptr) {
      send(error_message(id, RpcError::kInvalidParams, "params.textDocument.uri is missing"));
      return;
    }
    g_autoptr(JsonNode) result = hover ? this->hover(params) : code_actions(params);
    // A null result means two things: for a hover, nothing to show, which is a valid null answer;
    // for code actions, a range that could not be read.
    if (result == nullptr && !hover) {
      send(error_message(id, RpcError::kInvalidParams, "params.range is not a range"));
      return;
    }
    send(result_message(id, result));
    return;
  }
  send(error_message(id, RpcError::kMethodNotFound, "no such method: " + method));
}

void Server::notification(const std::string &method, JsonNode *params_node) {
  JsonObject *params = object_of(params_node);
  // Handled before the lifecycle test below, so exit ends the server in any state. exit_status()
  // tells an orderly end from the rest by shutdown_.
  if (method == "exit") {
    exited_ = true;
    done_ = true;
    return;
  }
  // Before initialize, and after shutdown, notifications are dropped.
  if (!initialized_ || shutdown_) return;
  if (method == "textDocument/didOpen") {
    did_open(params);
  } else if (method == "textDocument/didChange") {
    did_change(params);
  } else if (method == "textDocument/didSave") {
    if (const char *uri = document_uri(params)) workspace_.saved(uri);
  } else if (method == "textDocument/didClose") {
    const char *uri = document_uri(params);
    Document *document = uri != nullptr ? workspace_.find(uri) : nullptr;
    if (document == nullptr) return;
    // Read before close(), after which |document| must not be used. |uri| points into the message,
    // not into the document, and stays valid.
    const gsize size = document->text.size();
    workspace_.close(uri);
    // What a large document's checks held goes back to the system, not only
    // to the allocator, so that the server is as small as before. After a
    // small one the allocator keeps it: giving it back costs the next checks
    // their pages again.
    if (size >= kLargeDocumentBytes) (void)malloc_trim(0);
  } else if (method == "workspace/didChangeConfiguration") {
    did_change_configuration(params);
  }
}

// Besides building the answer it sets initialized_, encoding_ and initial_settings_. The caller
// owns the returned node and applies the settings after sending it.
JsonNode *Server::initialize(JsonObject *params, std::vector<std::string> *problems) {
  initialized_ = true;
  // utf-8 or utf-32 when the client offers either; the protocol's utf-16
  // otherwise.
  JsonArray *offered = array_member(object_member(object_member(params, "capabilities"), "general"),
                                    "positionEncodings");
  // Flags rather than the first match, so the client's order does not count: both ["utf-32",
  // "utf-8"] and the reverse give utf-8.
  bool utf8 = false;
  bool utf32 = false;
  for (guint i = 0; offered != nullptr && i < json_array_get_length(offered); ++i) {
    JsonNode *node = json_array_get_element(offered, i);
    // The list comes from the client; elements that are not strings are passed over, so that
    // strcmp() gets a string.
    if (!JSON_NODE_HOLDS_VALUE(node) || json_node_get_value_type(node) != G_TYPE_STRING) continue;
    const char *name = json_node_get_string(node);
    utf8 = utf8 || strcmp(name, "utf-8") == 0;
    utf32 = utf32 || strcmp(name, "utf-32") == 0;
  }
  encoding_ = utf8    ? PositionEncoding::kUtf8
              : utf32 ? PositionEncoding::kUtf32
                      : PositionEncoding::kUtf16;

  initial_settings_ = severity_settings(
      params != nullptr ? json_object_get_member(params, "initializationOptions") : nullptr,
      problems);

  JsonObject *sync = json_object_new();
  json_object_set_boolean_member(sync, "openClose", TRUE);
  json_object_set_int_member(sync, "change", kSyncFull);
  JsonObject *save = json_object_new();
  // The didSave handler uses only the URI, so the text need not be sent again.
  json_object_set_boolean_member(save, "includeText", FALSE);
  json_object_set_object_member(sync, "save", save);
  JsonObject *actions = json_object_new();
  JsonArray *kinds = json_array_new();
  json_array_add_string_element(kinds, "quickfix");
  json_object_set_array_member(actions, "codeActionKinds", kinds);
  JsonObject *capabilities = json_object_new();
  // Must name the same encoding as encoding_, because the client counts characters by this answer
  // and the server by that field.
  json_object_set_string_member(capabilities, "positionEncoding",
                                position_encoding_name(encoding_));
  json_object_set_object_member(capabilities, "textDocumentSync", sync);
  json_object_set_boolean_member(capabilities, "hoverProvider", TRUE);
  json_object_set_object_member(capabilities, "codeActionProvider", actions);
  JsonObject *info = json_object_new();
  json_object_set_string_member(info, "name", kSource);
  json_object_set_string_member(info, "version", EDH_PROJECT_VERSION);
  JsonObject *result = json_object_new();
  json_object_set_object_member(result, "capabilities", capabilities);
  json_object_set_object_member(result, "serverInfo", info);
  return object_node(result);
}

void Server::did_open(JsonObject *params) {
  JsonObject *document = object_member(params, "textDocument");
  const char *uri = string_member(document, "uri");
  const char *text = string_member(document, "text");
  if (uri == nullptr || text == nullptr) return;
  // A missing version counts as 0, and did_change() counts up from there if later versions are
  // missing too.
  workspace_.open(uri, integer_member(document, "version").value_or(0), text);
}

void Server::did_change(JsonObject *params) {
  JsonObject *identifier = object_member(params, "textDocument");
  const char *uri = string_member(identifier, "uri");
  JsonArray *changes = array_member(params, "contentChanges");
  Document *document = uri != nullptr ? workspace_.find(uri) : nullptr;
  if (document == nullptr || changes == nullptr) return;
  // Changes are applied in order to a copy, and the workspace gets only the final text, never a
  // half-edited one.
  std::string text = document->text;
  for (guint i = 0; i < json_array_get_length(changes); ++i) {
    JsonObject *change = object_of(json_array_get_element(changes, i));
    const char *new_text = string_member(change, "text");
    if (new_text == nullptr) continue;
    JsonObject *range = object_member(change, "range");
    if (range == nullptr) {
      // A change without a range replaces everything, including the effect of earlier changes in
      // the same message.
      text = new_text;
      continue;
    }
    // The server asks for whole texts; a client that sends a part anyway
    // is served.
    const std::optional<LspPosition> start = position_of(object_member(range, "start"));
    const std::optional<LspPosition> end = position_of(object_member(range, "end"));
    // An unreadable or backward range skips this change alone. It also keeps to - from below from
    // wrapping around, both being unsigned.
    if (!start || !end || before(*end, *start)) continue;
    // Built anew for each change, since a range refers to the text as the preceding changes left
    // it.
    const TextLines lines(text);
    const gsize from = lines.offset_of(*start, encoding_);
    const gsize to = lines.offset_of(*end, encoding_);
    // With "abc", a range of 0:1 to 0:2 and new text "XY", |from| is 1 and |to| is 2, which gives
    // "aXYc".
    text.replace(from, to - from, new_text);
  }
  workspace_.change(uri, integer_member(identifier, "version").value_or(document->version + 1),
                    std::move(text));
}

void Server::did_change_configuration(JsonObject *params) {
  std::vector<std::string> problems;
  JsonNode *settings = params != nullptr ? json_object_get_member(params, "settings") : nullptr;
  // Replaces the former configuration as a whole: a severity absent from the new settings no
  // longer applies. initial_settings_ stays untouched.
  configured_settings_ = severity_settings(configuration_section(settings), &problems);
  tell_problems(configured_settings_, std::move(problems));
  apply_settings();
}

JsonNode *Server::hover(JsonObject *params) {
  Document *document = workspace_.find(document_uri(params));
  const std::optional<LspPosition> at = position_of(object_member(params, "position"));
  if (document == nullptr || !at) return nullptr;
  // A change may still wait for idle(); its lines and diagnostics must be brought up to date
  // before they are read below.
  workspace_.refresh(document);
  const TextLines &lines = *document->lines;
  std::string text;
  std::vector<Code> shown;
  JsonNode *range = nullptr;
  for (const Diagnostic &d : document->diagnostics.diagnostics) {
    const gsize from = lines.offset_of(d.span.from);
    const gsize to = lines.offset_of(d.span.to);
    // Both ends count as hit: on a span from 40 to 43, characters 40 and 43 both show the hover.
    if (before(*at, lines.lsp_of(from, encoding_)) || before(lines.lsp_of(to, encoding_), *at))
      continue;
    // The explanation depends on the code alone, so a second diagnostic of the same code here
    // would only repeat it.
    if (std::find(shown.begin(), shown.end(), d.code) != shown.end()) continue;
    shown.push_back(d.code);
    // The blank line before the dashes is needed: directly under text, Markdown would read them as
    // a heading's underline.
    if (!text.empty()) text += "\n\n---\n\n";
    text += markdown_text(explanation(d.code));
    // With several hits, the hover's range is that of the first one listed.
    if (range == nullptr) range = range_json(from, to, lines);
  }
  if (text.empty()) return nullptr;
  JsonObject *contents = json_object_new();
  json_object_set_string_member(contents, "kind", "markdown");
  json_object_set_string_member(contents, "value", text.c_str());
  JsonObject *result = json_object_new();
  json_object_set_object_member(result, "contents", contents);
  json_object_set_member(result, "range", range);
  return object_node(result);
}

JsonNode *Server::code_actions(JsonObject *params) {
  JsonObject *range = object_member(params, "range");
  const std::optional<LspPosition> start = position_of(object_member(range, "start"));
  const std::optional<LspPosition> end = position_of(object_member(range, "end"));
  if (!start || !end) return nullptr;
  JsonArray *actions = json_array_new();
  // |result| owns |actions| from here on, so the early returns below hand out a valid empty list,
  // not an error.
  JsonNode *result = array_node(actions);
  // Only quick fixes are offered.
  if (JsonArray *only = array_member(object_member(params, "context"), "only")) {
    bool quickfix = false;
    for (guint i = 0; i < json_array_get_length(only); ++i) {
      JsonNode *kind = json_array_get_element(only, i);
      if (JSON_NODE_HOLDS_VALUE(kind) && json_node_get_value_type(kind) == G_TYPE_STRING &&
          strcmp(json_node_get_string(kind), "quickfix") == 0)
        quickfix = true;
    }
    // An absent "only" means no filter, while a list without an exact "quickfix" yields no
    // actions.
    if (!quickfix) return result;
  }
  Document *document = workspace_.find(document_uri(params));
  if (document == nullptr) return result;
  workspace_.refresh(document);
  const TextLines &lines = *document->lines;
  for (const Diagnostic &d : document->diagnostics.diagnostics) {
    const gsize from = lines.offset_of(d.span.from);
    const gsize to = lines.offset_of(d.span.to);
    // Touching is enough, so an empty selection at either end of a span still gets its fixes.
    if (before(*end, lines.lsp_of(from, encoding_)) || before(lines.lsp_of(to, encoding_), *start))
      continue;
    for (Fix &fix : candidate_fixes(d, document->checked.bytes, lines)) {
      // Each candidate is tried on an edited copy of the text and checked; the open document keeps
      // its text. The cost is one such check per candidate.
      const FileDiagnostics after =
          workspace_.diagnostics_with(*document, edited(document->text, fix.edits));
      // A candidate is offered only if the diagnostics before and after its edits bear it out.
      if (!fix_holds(document->diagnostics, d, after)) continue;
      JsonArray *edits = json_array_new();
      for (const TextEdit &edit : fix.edits) {
        JsonObject *text_edit = json_object_new();
        // Offsets refer to the current text, not to the edited copy, as the protocol expects of
        // all edits in one action.
        json_object_set_member(text_edit, "range", range_json(edit.from, edit.to, lines));
        json_object_set_string_member(text_edit, "newText", edit.text.c_str());
        json_array_add_object_element(edits, text_edit);
      }
      JsonObject *changes = json_object_new();
      json_object_set_array_member(changes, document->uri.c_str(), edits);
      JsonObject *workspace_edit = json_object_new();
      json_object_set_object_member(workspace_edit, "changes", changes);
      JsonArray *about = json_array_new();
      // Built by the same function as the published diagnostic, so that the client can match the
      // action to it.
      json_array_add_element(about, diagnostic_json(d, &lines));
      JsonObject *action = json_object_new();
      json_object_set_string_member(action, "title", fix.title.c_str());
      json_object_set_string_member(action, "kind", "quickfix");
      json_object_set_array_member(action, "diagnostics", about);
      if (fix.preferred) json_object_set_boolean_member(action, "isPreferred", TRUE);
      json_object_set_object_member(action, "edit", workspace_edit);
      json_array_add_object_element(actions, action);
    }
  }
  return result;
}
