/*
 * Turns a command line into one of five actions: print the help, print the version, serve an
 * editor, explain a code, or check PATHs. parse() fills an Options and the list of PATHs, and
 * validator_main() goes on only when it returns kClean. run() settles the format and the
 * severities before it touches a PATH, then feeds each PATH to a PathChecker, whose callback
 * tallies the levels and hands each file that has diagnostics to the writer. The writer gets
 * begin() before the first file and end() after the last. Output or a PATH at fault outranks
 * diagnostics in the exit status.
 */
#include "validate/validator.h"

#include <glib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "problems/problems.h"
#include "validate/explain.h"
#include "validate/lsp/lsp_main.h"
#include "validate/output.h"
#include "validate/path_check.h"
#include "validate/severity.h"
#include "validate/suppression.h"

#ifndef EDH_PROJECT_VERSION
#error "EDH_PROJECT_VERSION must give the project's version"
#endif

namespace {

// Exit statuses, and also what the helpers return among themselves: kClean from parse() means go
// on, from print() that the text was written.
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
    g_strfreev(severities);
  }
  // A copy would free the same GLib strings a second time in its destructor.
  Options(const Options &) = delete;
  Options &operator=(const Options &) = delete;

  gboolean strict = FALSE;
  gboolean version = FALSE;
  gboolean lsp = FALSE;
  gchar *format = nullptr;
  gchar *explain = nullptr;
  gchar **severities = nullptr;
  // Set by parse() together with help_text: the text is made from the option context, which is
  // gone once parse() returns.
  bool help = false;
  std::string help_text;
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
      "skipped, and said to be. Its files are checked in the order the file system lists them,\n"
      "which is the order add mode uses on that file system. Files given one by one get the\n"
      "same name, duplicate and skipped-entry checks, per directory they are in; give the\n"
      "directory where you can, and know that a directory in the list is checked as an\n"
      "application directory of its own. Everything after \"--\" is a PATH.\n"
      "\n"
      "Output, each file's as soon as it is checked: PATH:LINE:COLUMN: error|warning: MESSAGE,\n"
      "one line each (control characters of a PATH escaped as \\n, \\r, \\t, \\xHH); with\n"
      "--format=json one JSON array of objects with file, line, column, severity, code and\n"
      "message (bytes of a file name that are not UTF-8 are written as \\uFFFD); with\n"
      "--format=sarif one SARIF 2.1.0 log for code scanning, the codes as its rules, file\n"
      "URIs relative to the working directory as given.\n"
      "\n"
      "--severity CODE=error counts a warning as an error, CODE=off drops it; repeatable, the\n"
      "last for a code holds. Errors are what add mode rejects and stay errors.\n"
      "\n"
      "In a file, a comment " +
      std::string(kSuppressionForm) +
      "\n"
      "directly before an element silences those warnings on the element and inside it;\n"
      "before the root, in the whole file and its name. Errors cannot be silenced; a\n"
      "code that silences nothing is an unused-suppression warning.\n"
      "\n"
      "Exit status: 0 no error (warnings allowed unless --strict), 1 an error found, 2 a\n"
      "command-line fault, output that cannot be written, a PATH that names no entry at all,\n"
      "or a directory that cannot be listed.\n"
      "\n"
      "Codes (--explain CODE tells more):\n";
  // One line for each entry of kCodes, such as "  number-octal (warning)", so a new code shows up
  // in the help without a change here.
  for (const CodeInfo &info : kCodes) {
    text += "  ";
    text += info.name;
    text += std::string(" (") + level_name(info.level) + ")\n";
  }
  return text;
}

// The options that take a value in the next argument when not written
// "--option=value": that argument is no "--" of the command line's own.
bool takes_value(const char *arg) {
  // Whole words are compared, so "--format=json" gives false: it carries its value itself. A new
  // option with a value has to be added here too, or a "--" given as its value would end the
  // options.
  return strcmp(arg, "--format") == 0 || strcmp(arg, "--explain") == 0 ||
         strcmp(arg, "--severity") == 0;
}

// The index of the "--" that ends the options, or |argc|. The option parser
// treats a "--" differently by where it stands; the validator takes
// everything after the first one as a PATH, wherever it stands.
int end_of_options(int argc, char **argv) {
  for (int i = 1; i < argc; ++i) {
    if (strcmp(argv[i], "--") == 0) return i;
    // Steps over the value. In "--explain -- -- x" the first "--", at index 2, is skipped as the
    // value, and the one at index 3 is returned.
    if (takes_value(argv[i])) ++i;
  }
  return argc;
}

// Flushes standard output; false, with a message, when it cannot be written.
bool output_written() {
  // The flush brings out what is still buffered; ferror() also tells of a write that failed
  // earlier, whose result the callers drop.
  if (fflush(stdout) != 0 || ferror(stdout)) {
    (void)fprintf(stderr, "%s: cannot write the output: %s\n", kProgram, g_strerror(errno));
    return false;
  }
  return true;
}

// Writes |text| to standard output; kFault, with a message, when it cannot.
int print(const std::string &text) {
  (void)fputs(text.c_str(), stdout);
  return output_written() ? kClean : kFault;
}

// Parses the options before the "--" that ends them; PATHs are left in
// |paths|. kClean to go on.
int parse(int argc, char **argv, Options *options, std::vector<std::string> *paths) {
  // The parser writes a gboolean, which is wider than the bool in Options, so the flag lands here
  // first.
  gboolean help = FALSE;
  const GOptionEntry entries[] = {
      {"strict", 0, 0, G_OPTION_ARG_NONE, &options->strict, "Count warnings as errors", nullptr},
      {"format", 0, 0, G_OPTION_ARG_STRING, &options->format, "Output format (default: text)",
       "text|json|sarif"},
      {"explain", 0, 0, G_OPTION_ARG_STRING, &options->explain,
       "Tell what a diagnostic code means, what happens on the device and how to fix it", "CODE"},
      {"severity", 0, 0, G_OPTION_ARG_STRING_ARRAY, &options->severities,
       "Count a warning as an error, or drop it (repeatable; errors stay errors)",
       "CODE=error|warning|off"},
      {"lsp", 0, 0, G_OPTION_ARG_NONE, &options->lsp,
       "Serve the Language Server Protocol on standard input and output", nullptr},
      {"version", 0, 0, G_OPTION_ARG_NONE, &options->version, "Print the version", nullptr},
      {"help", 'h', 0, G_OPTION_ARG_NONE, &help, "Show the options and the codes", nullptr},
      {nullptr, 0, 0, G_OPTION_ARG_NONE, nullptr, nullptr, nullptr},
  };
  g_autoptr(GOptionContext) context = g_option_context_new("PATH...");
  g_option_context_set_summary(context, "Checks event declaration files and directories.");
  const std::string description = help_description();
  g_option_context_set_description(context, description.c_str());
  g_option_context_add_main_entries(context, entries, nullptr);
  // The parser's own help exits without telling whether it was written.
  g_option_context_set_help_enabled(context, FALSE);

  const int end = end_of_options(argc, argv);
  // The parser sees the options alone and may reorder its copy of them.
  std::vector<gchar *> before(argv, argv + end);
  // An argv ends with a null pointer. It has to be appended before data() is taken below, since
  // appending may move the storage; before_count leaves it out.
  before.push_back(nullptr);
  int before_count = end;
  gchar **before_argv = before.data();
  g_autoptr(GError) error = nullptr;
  if (!g_option_context_parse(context, &before_count, &before_argv, &error)) {
    (void)fprintf(stderr, "%s: %s\n", kProgram, error->message);
    return kFault;
  }
  if (help) {
    // The returned string is freed at the end of this block, so it is copied into the options.
    g_autofree gchar *text = g_option_context_get_help(context, TRUE, nullptr);
    options->help_text = text;
    options->help = true;
  }
  // The parser has taken the options out of its copy; index 0 is still the program name. What is
  // left comes before the PATHs after "--", so the order of the command line holds.
  for (int i = 1; i < before_count; ++i) paths->emplace_back(before_argv[i]);
  // Without a "--" end equals argc, and nothing is added here.
  for (int i = end + 1; i < argc; ++i) paths->emplace_back(argv[i]);
  return kClean;
}

int explain(const char *name) {
  const CodeInfo *info = find_code(name);
  if (info == nullptr) {
    (void)fprintf(stderr, "%s: unknown code: %s (see --help for the list)\n", kProgram, name);
    return kFault;
  }
  return print(explanation(info->code));
}

// What the run found, file by file.
struct Tally {
  bool error = false;
  bool warning = false;
};

int run(const std::vector<std::string> &paths, const Options &options) {
  // Text holds when --format is not given or names it.
  OutputFormat format = OutputFormat::kText;
  if (options.format != nullptr && strcmp(options.format, "json") == 0) {
    format = OutputFormat::kJson;
  } else if (options.format != nullptr && strcmp(options.format, "sarif") == 0) {
    format = OutputFormat::kSarif;
  } else if (options.format != nullptr && strcmp(options.format, "text") != 0) {
    (void)fprintf(stderr, "%s: unknown format: %s (text, json or sarif)\n", kProgram,
                  options.format);
    return kFault;
  }
  SeverityPolicy policy;
  // The array is null when --severity was never given, and ends with a null pointer otherwise.
  // Settings are applied in the order given, which lets a later one for the same code hold.
  for (gchar **setting = options.severities; setting != nullptr && *setting != nullptr; ++setting) {
    std::string why;
    if (!policy.set(*setting, &why)) {
      (void)fprintf(stderr, "%s: --severity %s: %s\n", kProgram, *setting, why.c_str());
      return kFault;
    }
  }
  if (paths.empty()) {
    (void)fprintf(stderr, "%s: no PATH given (see --help)\n", kProgram);
    return kFault;
  }
  std::unique_ptr<DiagnosticWriter> writer = make_writer(format, stdout, policy);
  Tally tally;
  bool write_failed = false;
  // Kept at the moment of the failure, because later calls may change errno before the message is
  // printed.
  int write_errno = 0;
  // Each file's diagnostics are written, and dropped, as soon as it is checked.
  PathChecker checker(
      [&](FileDiagnostics &&file) {
        for (const Diagnostic &d : file.diagnostics) {
          (d.level == Level::kError ? tally.error : tally.warning) = true;
        }
        // A file with no diagnostics never reaches the writer; true lets the check go on.
        if (file.diagnostics.empty()) return true;
        writer->file(file);
        // Flushing after each file shows results while a long run goes on, and finds a full disk
        // or a closed pipe at once instead of at the end.
        write_failed = fflush(stdout) != 0 || ferror(stdout);
        if (write_failed) write_errno = errno;
        return !write_failed;
      },
      policy);
  writer->begin();
  bool faulty_path = false;
  for (const std::string &path : paths) {
    if (checker.stopped()) break;
    std::string why;
    // A PATH at fault does not end the loop: the others are still checked. The reason goes to
    // standard error and to the writer, whose format may have a place for it.
    if (!checker.check(path, &why)) {
      (void)fprintf(stderr, "%s: %s: %s\n", kProgram, path.c_str(), why.c_str());
      writer->path_fault(path, why);
      faulty_path = true;
    }
  }
  if (!write_failed) writer->end();
  // After a failed write output_written() is not called, so the failure is told once, with the
  // errno saved then.
  if (write_failed || !output_written()) {
    if (write_failed) {
      (void)fprintf(stderr, "%s: cannot write the output: %s\n", kProgram, g_strerror(write_errno));
    }
    return kFault;
  }
  // Comes before the tally: a missing PATH beside a file with errors ends with 2, not 1.
  if (faulty_path) return kFault;
  if (tally.error || (options.strict && tally.warning)) return kFound;
  return kClean;
}

}  // namespace

// When several options are given, the order of these tests decides: --help goes before --version,
// and both before --lsp and --explain.
int validator_main(int argc, char **argv) {
  Options options;
  std::vector<std::string> paths;
  if (int status = parse(argc, argv, &options, &paths); status != kClean) return status;
  if (options.help) return print(options.help_text);
  if (options.version) return print(std::string(kProgram) + " " + EDH_PROJECT_VERSION + "\n");
  if (options.lsp) {
    if (!paths.empty() || options.explain != nullptr || options.format != nullptr ||
        options.severities != nullptr || options.strict) {
      (void)fprintf(stderr, "%s: --lsp takes no PATH and no other option\n", kProgram);
      return kFault;
    }
    return lsp_main();
  }
  if (options.explain != nullptr) {
    if (!paths.empty()) {
      (void)fprintf(stderr, "%s: --explain takes no PATH\n", kProgram);
      return kFault;
    }
    // Just PATHs are refused beside --explain; --format, --severity and --strict are not looked at
    // on this way.
    return explain(options.explain);
  }
  return run(paths, options);
}
