// The language server: the protocol's lifecycle, the documents' diagnostics,
// hovers and quick fixes, over messages that the caller frames.
#pragma once

#include <json-glib/json-glib.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "validate/lsp/text_lines.h"
#include "validate/lsp/workspace.h"

class Server {
 public:
  // Writes one message body; false when it cannot.
  using Sender = std::function<bool(const std::string &body)>;

  explicit Server(Sender send);

  // One message body as read.
  void receive(std::string_view body);
  // A message that could not be read whole (its id unknown) gets the
  // protocol's error.
  void refuse(const std::string &why);
  // The input has nothing more for now: the checks that wait run.
  void idle();

  // Whether the client said exit, or the output cannot be written.
  bool done() const { return done_; }
  // 0 after shutdown and exit, 1 otherwise.
  int exit_status() const { return shutdown_ && exited_ ? 0 : 1; }

 private:
  void request(const std::string &method, JsonNode *id, JsonNode *params);
  void notification(const std::string &method, JsonNode *params);

  // The answer to initialize; what its options get wrong goes to |problems|.
  JsonNode *initialize(JsonObject *params, std::vector<std::string> *problems);
  JsonNode *hover(JsonObject *params);
  JsonNode *code_actions(JsonObject *params);
  void did_open(JsonObject *params);
  void did_change(JsonObject *params);
  void did_change_configuration(JsonObject *params);

  void send(const std::string &body);
  void tell(const std::string &message);
  void publish(const std::string &uri, std::optional<gint64> version, const FileDiagnostics &file,
               const TextLines *lines);
  // Tells |problems|, and what |settings| get wrong against the table: each
  // set of settings is told of once, when it comes.
  void tell_problems(const std::vector<std::string> &settings, std::vector<std::string> problems);
  // The settings changed: the policy is made anew from both sets.
  void apply_settings();

  JsonNode *diagnostic_json(const Diagnostic &d, const TextLines *lines) const;
  JsonNode *range_json(gsize from, gsize to, const TextLines &lines) const;

  Sender send_;
  Workspace workspace_;
  PositionEncoding encoding_ = PositionEncoding::kUtf16;
  bool initialized_ = false;
  bool shutdown_ = false;
  bool exited_ = false;
  bool done_ = false;
  // The severity settings of initializationOptions, then of the latest
  // configuration.
  std::vector<std::string> initial_settings_;
  std::vector<std::string> configured_settings_;
};
