/*
 * Keeps the open documents checked and publishes their diagnostics. Opening, changing, saving and
 * closing mark scopes as pending; run_pending or refresh then does the checking, so several
 * changes in one directory cost one check. A scope is a directory, checked with the open texts in
 * place of its files, or a single URI that names no file. check_scope stores each result on its
 * document and publishes what the client does not have yet. What was published for files not open
 * is remembered per directory, so that it can be withdrawn later.
 */
#include "validate/lsp/workspace.h"

#include <glib.h>

#include <utility>

#include "validate/file_check.h"
#include "validate/lsp/uri.h"
#include "validate/path_check.h"

namespace {

// The scope of the checks of a file in |directory|, and of a document
// without a file.
std::string directory_scope(const std::string &directory) {
  // The first letter keeps directories and URIs apart in one set; check_scope reads it back to
  // tell which it has.
  return "d" + directory;
}

std::string alone_scope(const std::string &uri) {
  return "u" + uri;
}

// Decides whether the client must be told again. The comparison goes index by index, so the same
// diagnostics in another order count as a change.
bool same(const FileDiagnostics &a, const FileDiagnostics &b) {
  if (a.diagnostics.size() != b.diagnostics.size()) return false;
  for (std::size_t i = 0; i < a.diagnostics.size(); ++i) {
    const Diagnostic &x = a.diagnostics[i];
    const Diagnostic &y = b.diagnostics[i];
    if (x.code != y.code || x.level != y.level || !(x.position == y.position) ||
        !(x.span.from == y.span.from) || !(x.span.to == y.span.to) ||
        x.message.str() != y.message.str())
      return false;
  }
  return true;
}

// The directory checks of |file| alone.
FileDiagnostics entry_diagnostics(const FileDiagnostics &file) {
  FileDiagnostics entries{file.path};
  for (const Diagnostic &d : file.diagnostics) {
    if (d.about_entry) entries.diagnostics.push_back(d);
  }
  return entries;
}

}  // namespace

Document::Document(std::string uri_, std::optional<std::string> path_, gint64 version_,
                   std::string text_)
    : uri(std::move(uri_)), path(std::move(path_)), version(version_), text(std::move(text_)) {
  // Built over the member, not the parameter, whose content has been moved away. It views |text|,
  // so a Document must not be moved; the workspace holds each by unique_ptr.
  lines = std::make_unique<TextLines>(text);
  if (path) {
    g_autofree gchar *dir = g_path_get_dirname(path->c_str());
    g_autofree gchar *name = g_path_get_basename(path->c_str());
    directory = dir;
    // The directory of "/a.xml" is "/", which must not get a second slash. Results of a directory
    // check are looked up by this exact spelling.
    shown = directory.back() == '/' ? directory + name : directory + "/" + name;
  }
}

void Document::set_text(gint64 new_version, std::string new_text) {
  version = new_version;
  text = std::move(new_text);
  lines = std::make_unique<TextLines>(text);
  // Makes the next check publish even if the diagnostics come out equal, since the client needs
  // them for the new version.
  fresh = false;
}

Document *Workspace::find(const std::string &uri) {
  auto found = documents_.find(uri);
  // The pointer holds until the URI is closed or opened again.
  return found != documents_.end() ? found->second.get() : nullptr;
}

std::string Workspace::scope_of(const Document &document) const {
  return document.path ? directory_scope(document.directory) : alone_scope(document.uri);
}

void Workspace::open(const std::string &uri, gint64 version, std::string text) {
  auto document =
      std::make_unique<Document>(uri, path_of_file_uri(uri), version, valid_utf8(std::move(text)));
  // The scope is taken before the document moves into the map, where it replaces one already open
  // under the same URI.
  pending_.insert(scope_of(*document));
  documents_[uri] = std::move(document);
}

void Workspace::change(const std::string &uri, gint64 version, std::string text) {
  Document *document = find(uri);
  if (document == nullptr) return;
  document->set_text(version, valid_utf8(std::move(text)));
  pending_.insert(scope_of(*document));
}

void Workspace::close(const std::string &uri) {
  auto found = documents_.find(uri);
  if (found == documents_.end()) return;
  // Scope and directory are copied because the erase below destroys the document.
  const std::string scope = scope_of(*found->second);
  const std::optional<std::string> directory =
      found->second->path ? std::optional(found->second->directory) : std::nullopt;
  documents_.erase(found);
  // An empty result clears what the client shows for the URI.
  publish_(uri, std::nullopt, FileDiagnostics{}, nullptr);
  if (!directory) {
    pending_.erase(scope);
    return;
  }
  for (const auto &[other, document] : documents_) {
    if (document->path && document->directory == *directory) {
      // The others' directory checks may change without its text.
      pending_.insert(scope);
      return;
    }
  }
  // The directory has no open document left: its pending check is dropped and what was published
  // about its other files is withdrawn.
  pending_.erase(scope);
  clear_entries(*directory);
}

void Workspace::saved(const std::string &uri) {
  if (Document *document = find(uri)) pending_.insert(scope_of(*document));
}

void Workspace::recheck_all() {
  // Documents of one directory insert the same scope, so it is checked once.
  for (const auto &[uri, document] : documents_) pending_.insert(scope_of(*document));
}

void Workspace::run_pending() {
  std::set<std::string> scopes;
  // Emptied before the checks, so that a scope added during one waits for the next run and the set
  // being walked does not change.
  scopes.swap(pending_);
  for (const std::string &scope : scopes) check_scope(scope);
}

void Workspace::refresh(Document *document) {
  const std::string scope = scope_of(*document);
  // The erase stands first so that it runs even for a document that is not fresh; otherwise
  // run_pending would check the same scope again.
  if (pending_.erase(scope) > 0 || !document->fresh) check_scope(scope);
}

FileDiagnostics Workspace::check_alone(const Document &document, const CheckedText &checked) const {
  // Without a path |shown| is never filled in, so the URI serves as the second name.
  FileDiagnostics file =
      check_file(document.shown, document.path ? document.shown : document.uri, &checked.bytes);
  settle(&file, policy_);
  return file;
}

std::map<std::string, FileDiagnostics> Workspace::check_directory(const std::string &directory,
                                                                  const Document *replaced,
                                                                  const std::string *text,
                                                                  bool *listed) {
  std::map<std::string, const std::string *> texts;
  // |texts| holds pointers into this and into the documents' |checked|, so both must stay in place
  // until the checker is done.
  CheckedText replacement;
  for (const auto &[uri, document] : documents_) {
    const std::optional<std::string> &path = document->path;
    if (!path || document->directory != directory) continue;
    const bool mark = file_starts_with_utf8_mark(*path);
    if (document.get() == replaced) {
      // A trial text is kept local and leaves the document's own |checked| as it was.
      replacement = checked_text(*text, mark);
      texts[document->shown] = &replacement.bytes;
    } else {
      // Kept on the document because check_scope reads |checked.unwritable| from it afterwards.
      document->checked = checked_text(document->text, mark);
      texts[document->shown] = &document->checked.bytes;
    }
  }
  std::map<std::string, FileDiagnostics> files;
  PathChecker checker(
      [&](FileDiagnostics &&file) {
        // Copied first, as moving |file| takes its path along.
        std::string shown = file.path;
        files.insert_or_assign(std::move(shown), std::move(file));
        return true;
      },
      policy_,
      [&](const std::string &shown) -> const std::string * {
        auto found = texts.find(shown);
        return found != texts.end() ? found->second : nullptr;
      });
  std::string why;
  *listed = checker.check(directory, &why);
  return files;
}

// Checks |text| as if it were the document's. The result is only returned: the document keeps its
// diagnostics and nothing is published.
FileDiagnostics Workspace::diagnostics_with(const Document &document, const std::string &text) {
  if (document.path) {
    bool listed = false;
    std::map<std::string, FileDiagnostics> files =
        check_directory(document.directory, &document, &text, &listed);
    auto found = files.find(document.shown);
    // A file the directory check did not report falls through to a check of its own.
    if (found != files.end()) return std::move(found->second);
  }
  return check_alone(
      document, checked_text(text, document.path && file_starts_with_utf8_mark(*document.path)));
}

void Workspace::check_scope(const std::string &scope) {
  std::vector<Document *> checked;
  std::map<std::string, FileDiagnostics> files;
  const bool in_directory = scope[0] == 'd';
  const std::string directory = scope.substr(1);
  if (in_directory) {
    for (const auto &[uri, document] : documents_) {
      if (document->path && document->directory == directory) checked.push_back(document.get());
    }
    if (checked.empty()) {
      // With nothing open here the directory is not read at all.
      clear_entries(directory);
      return;
    }
    bool listed = false;
    files = check_directory(directory, nullptr, nullptr, &listed);
  } else if (Document *document = find(scope.substr(1))) {
    checked.push_back(document);
  }
  for (Document *document : checked) {
    FileDiagnostics file;
    auto found = files.find(document->shown);
    if (in_directory && found != files.end()) {
      file = std::move(found->second);
      // Taken out so that |files| ends up holding just the files that are not open, for
      // publish_entries.
      files.erase(found);
    } else {
      // Not in the directory's listing (not saved yet), or no file at all.
      const bool mark = document->path && file_starts_with_utf8_mark(*document->path);
      document->checked = checked_text(document->text, mark);
      file = check_alone(*document, document->checked);
    }
    const XmlPosition lost = document->checked.unwritable;
    if (lost.line == 0) {
      document->unwritable_said = false;
    } else if (!document->unwritable_said) {
      document->unwritable_said = true;
      tell_(document->uri + ":" + std::to_string(lost.line) + ":" + std::to_string(lost.column) +
            ": a character that " + document->checked.encoding +
            " cannot write, which the declaration names: it is checked as \"?\"");
    }
    // Skips what the client already shows. After a change of text |fresh| is false, so equal
    // diagnostics still go on to be published.
    if (document->fresh && same(file, document->diagnostics)) continue;
    document->diagnostics = std::move(file);
    document->fresh = false;
  }
  // The files not open first: a file just opened may have had its directory
  // checks published under a URI of its own spelling, whose clearing must not
  // come after the document's diagnostics.
  if (in_directory) publish_entries(directory, files);
  for (Document *document : checked) {
    if (document->fresh) continue;
    publish_(document->uri, document->version, document->diagnostics, document->lines.get());
    document->fresh = true;
  }
}

void Workspace::publish_entries(const std::string &directory,
                                const std::map<std::string, FileDiagnostics> &files) {
  // Creates an empty record for a new directory; the last line removes it if nothing was
  // published.
  std::map<std::string, FileDiagnostics> &published = published_entries_[directory];
  std::map<std::string, FileDiagnostics> now;
  for (const auto &[shown, file] : files) {
    FileDiagnostics entries = entry_diagnostics(file);
    if (entries.diagnostics.empty()) continue;
    const std::string uri = file_uri_of_path(shown);
    auto before = published.find(uri);
    // What the client has already stays as it is.
    if (before == published.end() || !same(before->second, entries))
      publish_(uri, std::nullopt, entries, nullptr);
    now.emplace(uri, std::move(entries));
  }
  // Withdraws what no longer holds: if a and b were published and only b remains, a gets an empty
  // list.
  for (const auto &[uri, entries] : published) {
    if (now.count(uri) == 0) publish_(uri, std::nullopt, FileDiagnostics{}, nullptr);
  }
  published.swap(now);
  // Must come last, since |published| refers to the record this erases.
  if (published.empty()) published_entries_.erase(directory);
}

void Workspace::clear_entries(const std::string &directory) {
  auto found = published_entries_.find(directory);
  if (found == published_entries_.end()) return;
  for (const auto &[uri, entries] : found->second) {
    publish_(uri, std::nullopt, FileDiagnostics{}, nullptr);
  }
  // Forgotten once cleared, so that a later check publishes these entries again instead of taking
  // them as known to the client.
  published_entries_.erase(found);
}
