// The entries of an application's directory as add mode reads them: in the
// order the file system lists them, each with whether add mode reads it as a
// declaration file. This is the one place that decides it, for add mode and
// the validator alike.
//
// Add mode reads an entry when GLib's file test calls it a regular file: a
// stat that follows links. The listing's type spares that stat where it
// cannot differ from the stat's answer: in a directory that the process may
// search, for an entry whose path fits the system's limit. Elsewhere every
// entry is stat'ed before it is read, and one that a stat cannot reach is
// skipped.
#pragma once

#include <dirent.h>

#include <glib.h>

#include <string>

// What add mode makes of one entry.
struct EntryVerdict {
  bool read = false;  // a regular file, or a link to one: read as a declaration file
  // Otherwise why not: the errno of the stat that failed, or 0 when the stat,
  // or the listing, saw something else than a regular file.
  int error = 0;
  bool directory = false;  // with error 0: it is a directory

  // Whether the stat failed since there is nothing at the end of the path: a
  // link to nothing (or a link loop), or an entry gone since it was listed.
  // Any other failure keeps add mode from examining an entry that is there.
  bool leads_nowhere() const;
};

// The verdict on the entry at |path|, with a stat of its own.
EntryVerdict entry_verdict(const gchar *path);

class DeclarationDirectory {
 public:
  DeclarationDirectory() = default;
  ~DeclarationDirectory();
  DeclarationDirectory(const DeclarationDirectory &) = delete;
  DeclarationDirectory &operator=(const DeclarationDirectory &) = delete;

  // Opens |directory| for listing; false, with errno set, when it cannot be.
  // |directory| is borrowed and must outlive the listing.
  bool open(const gchar *directory);

  struct Entry {
    const gchar *name;  // the entry's name
    const gchar *path;  // the directory, '/' and the name, as add mode reads it
    EntryVerdict verdict;
  };
  // The next entry ("." and ".." never come), or NULL at the end. It lasts
  // until the next call.
  const Entry *next();

 private:
  DIR *dir_ = nullptr;
  const gchar *directory_ = nullptr;
  bool listed_type_holds_ = false;  // the listing's type answers as a stat would
  std::string path_;
  Entry entry_{};
};
