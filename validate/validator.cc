#include "validate/validator.h"

#include <glib.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "problems/problems.h"
#include "validate/explain.h"
#include "validate/output.h"
#include "validate/path_check.h"

#ifndef EDH_VERSION
#error "EDH_VERSION must give the project's version"
#endif

namespace {

constexpr int kClean = 0;
constexpr int kFound = 1;
constexpr int kFault = 2;

constexpr char kProgram[] = "event-declaration-validate";

// What the option parser stores; it owns the strings.
struct Options {
  Options() = default;
  ~Options() {
    g_free(format);
    g_free(explain);
  }
  Options(const Options &) = delete;
  Options &operator=(const Options &) = delete;

  gboolean strict = FALSE;
  gboolean version = FALSE;
  gchar *format = nullptr;
  gchar *explain = nullptr;
};

// The code list for --help.
std::string help_description() {
  std::string text =
      "Checks declaration files as add mode reads them: an error for every problem that makes\n"
      "add mode reject a file (the first of a file is the one add mode logs), a warning for what\n"
      "add mode accepts but registers otherwise than the file seems to say.\n"
      "\n"
      "A PATH is a declaration file or an application directory. A directory is read as add\n"
      "mode reads it: every regular file or link to one, whatever its name; the rest is\n"
      "skipped. Its files are checked in the order the file system lists them, which is the\n"
      "order add mode uses on that file system.\n"
      "\n"
      "Output: PATH:LINE:COLUMN: error|warning: MESSAGE, one line each; with --format=json one\n"
      "JSON array of objects with file, line, column, severity, code and message (bytes of a\n"
      "file name that are not UTF-8 are written as \\uFFFD).\n"
      "\n"
      "Exit status: 0 no error (warnings allowed unless --strict), 1 an error found, 2 a\n"
      "command-line fault or a PATH that does not exist or cannot be listed.\n"
      "\n"
      "Codes (--explain CODE tells more):\n";
  for (const CodeInfo &info : kCodes) {
    text += "  ";
    text += info.name;
    text += info.severity == Severity::kError ? " (error)\n" : " (warning)\n";
  }
  return text;
}

// Parses the command line; PATHs are left in |argv|. kClean to go on.
int parse(int *argc, char ***argv, Options *options) {
  const GOptionEntry entries[] = {
      {"strict", 0, 0, G_OPTION_ARG_NONE, &options->strict, "Count warnings as errors", nullptr},
      {"format", 0, 0, G_OPTION_ARG_STRING, &options->format, "Output format (default: text)",
       "text|json"},
      {"explain", 0, 0, G_OPTION_ARG_STRING, &options->explain,
       "Tell what a diagnostic code means, what happens on the device and how to fix it", "CODE"},
      {"version", 0, 0, G_OPTION_ARG_NONE, &options->version, "Print the version", nullptr},
      {nullptr, 0, 0, G_OPTION_ARG_NONE, nullptr, nullptr, nullptr},
  };
  g_autoptr(GOptionContext) context = g_option_context_new("PATH...");
  g_option_context_set_summary(context, "Checks event declaration files and directories.");
  const std::string description = help_description();
  g_option_context_set_description(context, description.c_str());
  g_option_context_add_main_entries(context, entries, nullptr);
  g_autoptr(GError) error = nullptr;
  if (!g_option_context_parse(context, argc, argv, &error)) {
    (void)fprintf(stderr, "%s: %s\n", kProgram, error->message);
    return kFault;
  }
  return kClean;
}

int explain(const char *name) {
  const CodeInfo *info = find_code(name);
  if (info == nullptr) {
    (void)fprintf(stderr, "%s: unknown code: %s (see --help for the list)\n", kProgram, name);
    return kFault;
  }
  write_explanation(*info, stdout);
  return kClean;
}

// The status the diagnostics call for.
int verdict(const std::vector<FileDiagnostics> &files, bool strict) {
  for (const FileDiagnostics &file : files) {
    if (file.has_error) return kFound;
    if (strict && !file.diagnostics.empty()) return kFound;
  }
  return kClean;
}

int run(int argc, char **argv, const Options &options) {
  const bool json = options.format != nullptr && strcmp(options.format, "json") == 0;
  if (options.format != nullptr && !json && strcmp(options.format, "text") != 0) {
    (void)fprintf(stderr, "%s: unknown format: %s (text or json)\n", kProgram, options.format);
    return kFault;
  }
  // What is left after the program's name, and "--" if the parser kept it.
  int first = 1;
  if (first < argc && strcmp(argv[first], "--") == 0) ++first;
  if (first >= argc) {
    (void)fprintf(stderr, "%s: no PATH given (see --help)\n", kProgram);
    return kFault;
  }
  std::vector<FileDiagnostics> files;
  bool faulty_path = false;
  for (int i = first; i < argc; ++i) {
    const std::size_t before = files.size();
    std::string why;
    if (!check_path(argv[i], &files, &why)) {
      (void)fprintf(stderr, "%s: %s: %s\n", kProgram, argv[i], why.c_str());
      faulty_path = true;
    }
    if (!json) {
      for (std::size_t f = before; f < files.size(); ++f) write_text(files[f], stdout);
    }
  }
  if (json) write_json(files, stdout);
  if (fflush(stdout) != 0) {
    (void)fprintf(stderr, "%s: cannot write the output\n", kProgram);
    return kFault;
  }
  return faulty_path ? kFault : verdict(files, options.strict);
}

}  // namespace

int validator_main(int argc, char **argv) {
  Options options;
  if (int status = parse(&argc, &argv, &options); status != kClean) return status;
  if (options.version) {
    (void)printf("%s %s\n", kProgram, EDH_VERSION);
    return kClean;
  }
  if (options.explain != nullptr) {
    if (argc > 1) {
      (void)fprintf(stderr, "%s: --explain takes no PATH\n", kProgram);
      return kFault;
    }
    return explain(options.explain);
  }
  return run(argc, argv, options);
}
