// The command line of the real binary: its checks, their order, help.
#include <gtest/gtest.h>
#include <syslog.h>

#include "tests/support/registry_view.h"
#include "tests/support/tool_run.h"

namespace {

// Runs the tool with chosen command lines and checks the exit status, the output, the log and the
// registry. Where a run must do nothing, the directory still holds a valid door.xml, so an empty
// registry shows that the run stopped early and not that there was nothing to add. The order of
// the checks shows in command lines with several faults at once: a parse error comes first, then
// --version, the directory, the name and the mode.
const std::string kIdent = "Event declaration handler\t0\t" + std::to_string(LOG_USER);

struct CommandLineCase {
  const char *label;
  std::vector<std::string> args;  // "DIR" stands for an existing directory
  const char *out;
};

class CommandLineFault : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLineFault, PrintsOneMessageAndFails) {
  TempDir dir;
  make_dir(dir / "app");
  std::vector<std::string> args;
  // Only an argument that is exactly DIR is replaced. In --app_directory=DIR the word stays as it
  // is, which does not matter there because that case fails on the mode.
  for (const std::string &arg : GetParam().args) args.push_back(arg == "DIR" ? dir / "app" : arg);
  write_file(dir / "app/door.xml", "<Declaration/>");

  ToolResult result = run_tool(args, {.registry = dir / "registry"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, GetParam().out);
  EXPECT_EQ(result.err, "");
  // The log is opened once even in a run that fails its checks, yet nothing is written to it: the
  // fault goes to standard output.
  EXPECT_EQ(result.openlog, std::vector<std::string>{kIdent});
  EXPECT_TRUE(result.log.empty());
  EXPECT_TRUE(producer_entries(dir / "registry").empty());
}

// DirectoryIsCheckedFirst also sets both modes, and NameIsCheckedBeforeMode also lacks a mode;
// each expects only the earlier fault to be reported.
INSTANTIATE_TEST_SUITE_P(
    Faults, CommandLineFault,
    ::testing::Values(
        CommandLineCase{"NoOptions", {}, "-d <app_directory> is mandatory\n"},
        CommandLineCase{"DirectoryIsCheckedFirst",
                        {"-n", "app", "-a", "-r"},
                        "-d <app_directory> is mandatory\n"},
        CommandLineCase{"NameMissing", {"-d", "DIR", "-a"}, "-n <app_name> is mandatory\n"},
        CommandLineCase{"NameIsCheckedBeforeMode", {"-d", "DIR"}, "-n <app_name> is mandatory\n"},
        CommandLineCase{"NoMode", {"-d", "DIR", "-n", "app"}, "-a and -r are not correctly set\n"},
        CommandLineCase{"BothModes",
                        {"-d", "DIR", "-n", "app", "-a", "-r"},
                        "-a and -r are not correctly set\n"},
        CommandLineCase{"BothModesLong",
                        {"--app_directory=DIR", "--app_name", "app", "--add", "--remove"},
                        "-a and -r are not correctly set\n"},
        CommandLineCase{"UnknownOption",
                        {"-d", "DIR", "-n", "app", "-a", "--bogus"},
                        "Unknown option --bogus\n"},
        CommandLineCase{"MissingArgument", {"-n", "app", "-a", "-d"}, "Missing argument for -d\n"},
        // A value that looks like an option is taken as the value; the name
        // is then missing.
        CommandLineCase{
            "FormatTextIsData", {"-d", "%s%n%x", "-a"}, "-n <app_name> is mandatory\n"}),
    [](const auto &test) { return test.param.label; });

TEST(CommandLine, HelpListsTheOptionsAndSucceeds) {
  for (const char *flag : {"--help", "-h", "-?"}) {
    ToolResult result = run_tool({flag});
    EXPECT_EQ(result.status, 0) << flag;
    for (const char *text :
         {"-d, --app_directory", "The directory of the application, -d <app_directory>",
          "-n, --app_name", "The name of the application, -n <app_name>", "-a, --add", "add, -a <>",
          "-r, --remove", "remove, -r <>"}) {
      EXPECT_NE(result.out.find(text), std::string::npos) << flag << ": " << text;
    }
    EXPECT_TRUE(result.log.empty());
  }
}

// The help as it has always read, in the C locale.
TEST(CommandLine, HelpTextIsUnchanged) {
  // GLib translates the headings of its help, so the locale is fixed before the text is compared
  // whole.
  ToolResult result = run_tool({"--help"}, {.env = {{"LC_ALL", "C"}}});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out,
            "Usage:\n"
            "  event-declaration-handler [OPTION?]\n"
            "\n"
            "Help Options:\n"
            "  -h, --help              Show help options\n"
            "\n"
            "Application Options:\n"
            "  -d, --app_directory     The directory of the application, -d <app_directory>\n"
            "  -n, --app_name          The name of the application, -n <app_name>\n"
            "  -a, --add               add, -a <>\n"
            "  -r, --remove            remove, -r <>\n"
            "\n");
}

// --version wins over every other check, and runs nothing; only a parse
// error comes before it.
TEST(CommandLine, VersionPrintsTheProjectVersionAndRunsNothing) {
  TempDir dir;
  make_dir(dir / "app");
  write_file(dir / "app/door.xml", "<Declaration/>");
  const std::string version =
      std::string("event-declaration-handler ") + EDH_PROJECT_VERSION + "\n";
  // The second line is a complete add command, the third sets both modes and the fourth lacks the
  // directory; none of this may matter next to --version.
  const std::vector<std::vector<std::string>> cases = {
      {"--version"},
      {"-d", dir / "app", "-n", "app", "-a", "--version"},
      {"--version", "-a", "-r"},
      {"--version", "-n", "app"},
  };
  for (const auto &args : cases) {
    ToolResult result = run_tool(args, {.registry = dir / "registry"});
    EXPECT_EQ(result.status, 0) << args.size();
    EXPECT_EQ(result.out, version) << args.size();
    EXPECT_TRUE(result.log.empty());
  }
  EXPECT_TRUE(producer_entries(dir / "registry").empty());

  ToolResult fault = run_tool({"--version", "--bogus"});
  EXPECT_EQ(fault.status, 1);
  EXPECT_EQ(fault.out, "Unknown option --bogus\n");
}

// A version that cannot be written is a fault, said on standard error, since
// standard output is what failed.
TEST(CommandLine, VersionThatCannotBeWrittenIsAFault) {
  // Writes to /dev/full fail with ENOSPC, whose message ends the expected line. A tool that did
  // not look at the result of its output would end with status 0.
  ToolResult result = run_tool({"--version"}, {.out_to = "/dev/full"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err,
            "event-declaration-handler: cannot write the version: No space left on "
            "device\n");
  EXPECT_TRUE(result.log.empty());
}

TEST(CommandLine, LeftoverArgumentsAndAnyNameAreIgnored) {
  TempDir dir;
  make_dir(dir / "app");
  // The directory is empty, so -r has nothing to withdraw and the run can stay silent. The %s and
  // %n test that the name is not used as a format.
  ToolResult result = run_tool({"-d", dir / "app", "-n", "%s %n", "-r", "extra", "args"},
                               {.registry = dir / "registry"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "");
  EXPECT_TRUE(result.log.empty());
}

// Names and directories are bytes: whatever the locale, a value that is not
// ASCII (or not even text) is taken as given.
TEST(CommandLine, ValuesAreTakenAsBytes) {
  const struct {
    // The first and last pairs are valid UTF-8, while a lone \xfc and the bytes \xff\xfe are not.
    const char *directory, *name;
  } cases[] = {
      {"d\u00fc", "Caf\u00e9"},
      {"latin1-\xfc", "\xff\xfe"},
      {"plain", "\u65e5\u672c"},
  };
  for (const auto &c : cases) {
    // GLib converts plain string options from the locale's encoding, which fails in the C locale
    // for bytes above 127. Running both locales shows that the values do not depend on such a
    // conversion.
    for (const char *locale : {"C", "C.UTF-8"}) {
      SCOPED_TRACE(std::string(c.directory) + " " + locale);
      TempDir dir;
      make_dir(dir / c.directory);
      write_file(dir / c.directory + "/door.xml", "<Declaration/>");
      ToolResult result = run_tool({"-d", dir / c.directory, "-n", c.name, "-a"},
                                   {.registry = dir / "registry", .env = {{"LC_ALL", locale}}});
      EXPECT_EQ(result.status, 0);
      EXPECT_EQ(result.out, "");
      EXPECT_TRUE(result.log.empty());
      // A stored declaration shows that the directory was opened under exactly these bytes;
      // door.decl comes from the file name, not from -n.
      EXPECT_EQ(producer_entries(dir / "registry"), std::vector<std::string>{"door.decl"});
    }
  }
}

}  // namespace
