// The open documents and the checks of the directories they are in: each
// document's diagnostics from its editor text, the directory checks from its
// directory's other files as they are on disk (and the open ones as their
// editors hold them), and what has been published for files that are not
// open.
#pragma once

#include <glib.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "validate/diagnostic.h"
#include "validate/lsp/editor_text.h"
#include "validate/lsp/text_lines.h"
#include "validate/severity.h"

struct Document {
  Document(std::string uri_, std::optional<std::string> path_, gint64 version_, std::string text_);
  Document(const Document &) = delete;
  Document &operator=(const Document &) = delete;

  // Replaces the text; its diagnostics are then those of no text.
  void set_text(gint64 new_version, std::string new_text);

  const std::string uri;
  // The file it is, for a "file:" URI: its directory and the path the checks
  // show it under.
  const std::optional<std::string> path;
  std::string directory;
  std::string shown;

  gint64 version;
  std::string text;  // UTF-8, as the editor holds it
  std::unique_ptr<TextLines> lines;
  // The text as it was last checked, and what that found, once checked.
  CheckedText checked;
  FileDiagnostics diagnostics;
  bool fresh = false;
  bool unwritable_said = false;  // the user has been told of characters lost
};

// What the workspace publishes: the diagnostics of the document or file
// |uri|, with the document's version when it is open.
using Publisher = std::function<void(const std::string &uri, std::optional<gint64> version,
                                     const FileDiagnostics &file, const TextLines *lines)>;
// What the user is told.
using Teller = std::function<void(const std::string &message)>;

class Workspace {
 public:
  Workspace(Publisher publish, Teller tell)
      : publish_(std::move(publish)), tell_(std::move(tell)) {}

  void set_policy(SeverityPolicy policy) { policy_ = std::move(policy); }

  // NULL when |uri| is not open.
  Document *find(const std::string &uri);

  void open(const std::string &uri, gint64 version, std::string text);
  void change(const std::string &uri, gint64 version, std::string text);
  // Clears its diagnostics.
  void close(const std::string &uri);
  // The document's file, or its directory, may have changed on disk.
  void saved(const std::string &uri);
  // Everything is checked again (the settings changed).
  void recheck_all();

  // Whether checks wait.
  bool pending() const { return !pending_.empty(); }
  // Runs the checks that wait and publishes what they find.
  void run_pending();
  // Checks |document| now when it waits.
  void refresh(Document *document);

  // The diagnostics of |document| if its text were |text|: for a quick fix
  // tried before it is offered.
  FileDiagnostics diagnostics_with(const Document &document, const std::string &text);

 private:
  // Where a document's checks run: its directory, or the document alone.
  std::string scope_of(const Document &document) const;
  void check_scope(const std::string &scope);
  // The diagnostics of every file of |directory|, open ones from their
  // texts, with |replaced|'s text as |text| when given.
  std::map<std::string, FileDiagnostics> check_directory(const std::string &directory,
                                                         const Document *replaced,
                                                         const std::string *text, bool *listed);
  FileDiagnostics check_alone(const Document &document, const CheckedText &checked) const;
  void publish_entries(const std::string &directory,
                       const std::map<std::string, FileDiagnostics> &files);
  void clear_entries(const std::string &directory);

  Publisher publish_;
  Teller tell_;
  SeverityPolicy policy_;
  std::map<std::string, std::unique_ptr<Document>> documents_;  // by URI
  std::set<std::string> pending_;                               // scopes
  // Per directory: the files not open whose directory checks were published,
  // by URI, with what was published.
  std::map<std::string, std::map<std::string, FileDiagnostics>> published_entries_;
};
