// The declaration schema through the real xmllint, the real tool in add mode
// and the real validator. The schema may be stricter than
// the tool, never looser: whatever it accepts, add mode accepts without a log
// line and the validator finds nothing in. The forms it rejects for strictness
// and the forms it cannot see are tables here, so that both stay honest.
#include <glib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "schema/declaration_generator.h"
#include "tests/support/tool_run.h"

namespace {

const std::string kSource = SOURCE_DIR;
const std::string kValidator = VALIDATOR_PATH;

// xmllint's status: 0 valid, 1 not well-formed, 3 invalid; 4 and 5 say that
// the schema itself could not be read.
ProgramResult check_schema(const std::string &path) {
  return run_command({XMLLINT_PATH, "--noout", "--schema", SCHEMA_PATH, path});
}

// Add mode on a directory that holds a copy of |path| alone.
ToolResult add_mode(const std::string &path) {
  TempDir dir;
  make_dir(dir / "app");
  write_file(dir / "app/declaration.xml", read_file(path));
  ToolOptions options;
  options.registry = dir / "registry";
  return run_tool({"-d", dir / "app", "-n", "App", "-a"}, options);
}

// The validator, behind $TOOL_WRAPPER when the test run sets one.
ProgramResult validate(const std::vector<std::string> &args) {
  return run_program(kValidator, args);
}

std::string log_text(const ToolResult &result) {
  std::string text;
  for (const LogLine &line : result.log) text += line.message + "\n";
  return text;
}

// The regular files of |dir|, sorted.
std::vector<std::string> files_in(const std::string &dir) {
  std::vector<std::string> files;
  for (const auto &entry : std::filesystem::directory_iterator(dir)) {
    if (entry.is_regular_file()) files.push_back(entry.path().string());
  }
  std::sort(files.begin(), files.end());
  EXPECT_FALSE(files.empty()) << "no files in " << dir;
  return files;
}

std::vector<std::string> valid_fixtures() {
  std::vector<std::string> files;
  for (const std::string &f : files_in(kSource + "/tests/fixtures/valid")) {
    if (f.ends_with(".xml")) files.push_back(f);
  }
  for (const std::string &f : files_in(kSource + "/example/lights")) files.push_back(f);
  return files;
}

std::vector<std::string> corpus() {
  std::vector<std::string> files = valid_fixtures();
  for (const char *dir : {"/tests/fixtures/invalid", "/tests/fixtures/validate",
                          "/fuzz/corpus/declaration", "/example/mistakes"}) {
    for (const std::string &f : files_in(kSource + dir)) files.push_back(f);
  }
  return files;
}

// Generated files: whole declarations and line edits of the valid fixtures.
std::vector<std::string> generated(const TempDir &dir) {
  constexpr int kWhole = 300;
  constexpr int kEdits = 100;
  DeclarationGenerator generator(20261223);
  std::vector<std::string> originals;
  for (const std::string &f : valid_fixtures()) originals.push_back(read_file(f));
  std::vector<std::string> files;
  for (int i = 0; i < kWhole + kEdits; ++i) {
    std::string path = dir / ((i < kWhole ? "whole-" : "edit-") + std::to_string(i) + ".xml");
    write_file(path, i < kWhole ? generator.declaration()
                                : generator.mutate_lines(
                                      originals[static_cast<size_t>(i) % originals.size()]));
    files.push_back(path);
  }
  return files;
}

// The files of |files| that the schema accepts.
std::vector<std::string> accepted(const std::vector<std::string> &files) {
  std::vector<std::string> out;
  for (const std::string &f : files) {
    ProgramResult verdict = check_schema(f);
    EXPECT_TRUE(verdict.status == 0 || verdict.status == 1 || verdict.status == 3)
        << f << ": xmllint status " << verdict.status << "\n"
        << verdict.err;
    if (verdict.status == 0) out.push_back(f);
  }
  return out;
}

// Lines of the reader and of the add pass; the event system's refusals are
// not the reader's verdict.
std::vector<LogLine> reader_lines(const ToolResult &result) {
  std::vector<LogLine> lines;
  for (const LogLine &line : result.log) {
    if (!line.message.starts_with("Could not add declaration")) lines.push_back(line);
  }
  return lines;
}

void expect_add_mode_accepts(const std::vector<std::string> &files) {
  for (const std::string &f : files) {
    ToolResult result = add_mode(f);
    EXPECT_EQ(result.status, 0) << f << " passes the schema\n" << read_file(f);
    EXPECT_TRUE(result.log.empty()) << f << " passes the schema\n"
                                    << read_file(f) << "log:\n"
                                    << log_text(result);
  }
}

// The validator's warnings about what the schema cannot see (listed in its
// documentation; the gap tables below show each): dropped where a file that
// passes the schema must be clean.
const std::vector<std::string> kUnseenWarnings = {
    "--severity=encoding-mismatch=off",
    "--severity=protected-space-trimmed=off",
};

void expect_validator_clean(const std::vector<std::string> &files) {
  for (const std::string &f : files) {
    std::vector<std::string> args = kUnseenWarnings;
    args.push_back("--strict");
    args.push_back(f);
    ProgramResult result = validate(args);
    EXPECT_EQ(result.status, 0) << f << " passes the schema\n" << read_file(f) << result.out;
    EXPECT_EQ(result.out, "") << f << " passes the schema\n" << read_file(f);
  }
}

TEST(SchemaFixtures, EveryValidFixtureAndTheExamplePass) {
  for (const std::string &f : valid_fixtures()) {
    ProgramResult verdict = check_schema(f);
    EXPECT_EQ(verdict.status, 0) << f << "\n" << verdict.err;
  }
}

TEST(SchemaFixtures, EveryInvalidFixtureFails) {
  for (const std::string &f : files_in(kSource + "/tests/fixtures/invalid")) {
    ProgramResult verdict = check_schema(f);
    // 1: not well-formed, 3: against the schema; anything else is a fault of
    // the schema or the command.
    EXPECT_TRUE(verdict.status == 1 || verdict.status == 3)
        << f << ": xmllint status " << verdict.status << "\n"
        << verdict.err;
  }
}

TEST(SchemaDirection, AddModeAcceptsWhatTheSchemaAcceptsInTheCorpus) {
  const std::vector<std::string> files = corpus();
  const std::vector<std::string> passing = accepted(files);
  std::cout << passing.size() << " of " << files.size() << " corpus files pass the schema\n";
  EXPECT_GE(passing.size(), valid_fixtures().size());
  expect_add_mode_accepts(passing);
}

TEST(SchemaDirection, AddModeAcceptsWhatTheSchemaAcceptsInGeneratedFiles) {
  TempDir dir;
  const std::vector<std::string> files = generated(dir);
  const std::vector<std::string> passing = accepted(files);
  const auto edits = std::count_if(passing.begin(), passing.end(), [](const std::string &f) {
    return std::filesystem::path(f).filename().string().starts_with("edit-");
  });
  std::cout << passing.size() << " of " << files.size() << " generated files pass the schema ("
            << edits << " of them line edits of the valid fixtures)\n";
  // The files must fall on both sides of the schema, or they test nothing.
  EXPECT_GE(passing.size(), files.size() / 4) << "of " << files.size();
  EXPECT_LE(passing.size(), files.size() * 3 / 4) << "of " << files.size();
  expect_add_mode_accepts(passing);
}

TEST(SchemaDirection, ValidatorFindsNothingInWhatTheSchemaAcceptsInTheCorpus) {
  expect_validator_clean(accepted(corpus()));
}

TEST(SchemaDirection, ValidatorFindsNothingInWhatTheSchemaAcceptsInGeneratedFiles) {
  TempDir dir;
  expect_validator_clean(accepted(generated(dir)));
}

struct Case {
  const char *name;
  const char *item;  // the children of one Item, in an otherwise plain file
};

std::string with_item(const char *item) {
  return std::string("<Declaration>\n  <Item>") + item + "</Item>\n</Declaration>\n";
}

// Forms the tool reads as meant: the schema must accept them all, and the
// tool and the validator must agree.
const Case kAccepted[] = {
    {"key-only", "<Key>k</Key>"},
    {"every-attribute",
     "<Key NiceName='N' NameSpace='tns1:Device'>k</Key><String NiceName='V'>on</String>"},
    {"any-order", "<Tag>b</Tag><Integer>1</Integer><Tag>a</Tag><Key>k</Key>"},
    {"blank-around-key", "<Key>\n  k\t</Key>"},
    {"cdata-key", "<Key><![CDATA[k]]></Key>"},
    {"reference-key", "<Key>&#x6B;&lt;</Key>"},
    {"comment-in-key", "<Key>k<!-- c -->2</Key><Tag>t<?pi?></Tag>"},
    {"no-body-values", "<Key>k</Key><Integer/>"},
    {"blank-boolean", "<Key>k</Key><Boolean> </Boolean>"},
    {"blank-double", "<Key>k</Key><Double NiceName='D'></Double>"},
    {"boolean-0", "<Key>k</Key><Boolean>0</Boolean>"},
    {"boolean-1-spaced", "<Key>k</Key><Boolean>\n 1\n</Boolean>"},
    {"integer-zero", "<Key>k</Key><Integer>0</Integer>"},
    {"integer-max", "<Key>k</Key><Integer>2147483647</Integer>"},
    {"integer-min", "<Key>k</Key><Integer>-2147483648</Integer>"},
    {"integer-plus", "<Key>k</Key><Integer>+12</Integer>"},
    {"integer-hex", "<Key>k</Key><Integer>0x10</Integer>"},
    {"integer-hex-upper", "<Key>k</Key><Integer>0XaBc</Integer>"},
    {"integer-hex-max", "<Key>k</Key><Integer>0x7FFFFFFF</Integer>"},
    {"integer-hex-zeros", "<Key>k</Key><Integer>0x0000000001</Integer>"},
    {"double-plain", "<Key>k</Key><Double>21.5</Double>"},
    {"double-exponent", "<Key>k</Key><Double>-1.5E-3</Double>"},
    {"double-point-first", "<Key>k</Key><Double>.5</Double>"},
    {"double-point-last", "<Key>k</Key><Double>5.</Double>"},
    {"double-integer", "<Key>k</Key><Double>010</Double>"},
    {"string-any-text", "<Key>k</Key><String>1,5 &amp; <![CDATA[<b>]]></String>"},
    {"string-empty", "<Key>k</Key><String/>"},
    {"tags-distinct", "<Key>k</Key><Tag>a</Tag><Tag>a b</Tag><Tag>A</Tag>"},
};

void PrintTo(const Case &c, std::ostream *out) {
  *out << c.name;
}

class SchemaAccepts : public ::testing::TestWithParam<Case> {};

TEST_P(SchemaAccepts, AndSoDoAddModeAndTheValidator) {
  TempDir dir;
  const std::string path = dir / "case.xml";
  write_file(path, with_item(GetParam().item));
  ProgramResult verdict = check_schema(path);
  EXPECT_EQ(verdict.status, 0) << verdict.err;
  expect_add_mode_accepts({path});
  expect_validator_clean({path});
}

INSTANTIATE_TEST_SUITE_P(Forms, SchemaAccepts, ::testing::ValuesIn(kAccepted), [](const auto &p) {
  std::string name = p.param.name;
  std::replace(name.begin(), name.end(), '-', '_');
  return name;
});

// |text| compressed as gzip does it, through the real gzip.
std::string gzip(const std::string &text) {
  TempDir dir;
  write_file(dir / "f", text);
  ProgramResult packed = run_command({"gzip", "-n", "-k", dir / "f"});
  EXPECT_EQ(packed.status, 0) << packed.err;
  return read_file(dir / "f.gz");
}

// |ascii| in UTF-16, little-endian, with a byte order mark.
std::string utf16le(const std::string &ascii) {
  std::string out("\xff\xfe", 2);
  for (char c : ascii) out += std::string{c, '\0'};
  return out;
}

// Whole files the schema must accept.
struct File {
  const char *name;
  std::string contents;
};

const File kAcceptedFiles[] = {
    {"schema_reference",
     "<Declaration xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance'"
     " xsi:noNamespaceSchemaLocation='declaration.xsd'><Item><Key>k</Key></Item></Declaration>"},
    {"crlf",
     "<?xml version=\"1.0\"?>\r\n<Declaration>\r\n<Item>\r\n<Key>k</Key>\r\n"
     "<Boolean>\r\n1\r\n</Boolean>\r\n</Item>\r\n</Declaration>\r\n"},
    {"byte_order_mark", "\xef\xbb\xbf<Declaration><Item><Key>k</Key></Item></Declaration>"},
    {"latin1",
     "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"
     "<Declaration><Item><Key NiceName='W\xe4rme'>k</Key></Item></Declaration>"},
    {"utf16", utf16le("<Declaration><Item><Key>k</Key></Item></Declaration>")},
    {"comments_and_instructions",
     "<!-- a -->\n<?pi x?>\n<Declaration><!-- b --><Item><Key>k</Key></Item><?pi?></Declaration>"
     "\n<!-- c -->\n"},
    {"doctype_without_declarations",
     "<!DOCTYPE Declaration>\n<Declaration><Item><Key>k</Key></Item></Declaration>"},
};

void PrintTo(const File &f, std::ostream *out) {
  *out << f.name;
}

class SchemaAcceptsFile : public ::testing::TestWithParam<File> {};

TEST_P(SchemaAcceptsFile, AndSoDoAddModeAndTheValidator) {
  TempDir dir;
  const std::string path = dir / "case.xml";
  write_file(path, GetParam().contents);
  ProgramResult verdict = check_schema(path);
  EXPECT_EQ(verdict.status, 0) << verdict.err;
  expect_add_mode_accepts({path});
  expect_validator_clean({path});
}

INSTANTIATE_TEST_SUITE_P(Files, SchemaAcceptsFile, ::testing::ValuesIn(kAcceptedFiles),
                         [](const auto &p) { return std::string(p.param.name); });

// What add mode accepts and the schema rejects on purpose, each with the
// validator's warning about it ("" where the schema is stricter than the
// validator too).
struct Strict {
  const char *name;
  std::string contents;
  const char *warning;
};

const Strict kStricter[] = {
    {"boolean_word", with_item("<Key>k</Key><Boolean>true</Boolean>"), "boolean-not-0-or-1"},
    {"boolean_two", with_item("<Key>k</Key><Boolean>2</Boolean>"), "boolean-not-0-or-1"},
    {"integer_suffix", with_item("<Key>k</Key><Integer>12abc</Integer>"), "number-not-whole"},
    {"integer_empty_hex", with_item("<Key>k</Key><Integer>0x</Integer>"), "number-not-whole"},
    {"integer_inner_space", with_item("<Key>k</Key><Integer>1 2</Integer>"), "number-not-whole"},
    {"integer_fraction", with_item("<Key>k</Key><Integer>1.5</Integer>"), "number-not-whole"},
    {"integer_octal", with_item("<Key>k</Key><Integer>010</Integer>"), "number-octal"},
    {"integer_too_large", with_item("<Key>k</Key><Integer>2147483648</Integer>"),
     "number-out-of-range"},
    {"integer_too_small", with_item("<Key>k</Key><Integer>-2147483649</Integer>"),
     "number-out-of-range"},
    {"integer_64_bits", with_item("<Key>k</Key><Integer>4294967297</Integer>"),
     "number-out-of-range"},
    {"integer_zeros", with_item("<Key>k</Key><Integer>007</Integer>"), ""},
    {"integer_hex_sign_bit", with_item("<Key>k</Key><Integer>0x80000000</Integer>"), ""},
    {"integer_hex_negative", with_item("<Key>k</Key><Integer>-0x10</Integer>"), ""},
    {"double_comma", with_item("<Key>k</Key><Double>1,5</Double>"), "double-not-whole"},
    {"double_word", with_item("<Key>k</Key><Double>abc</Double>"), "double-not-whole"},
    {"double_bare_exponent", with_item("<Key>k</Key><Double>1e</Double>"), "double-not-whole"},
    {"double_too_large", with_item("<Key>k</Key><Double>1e400</Double>"), "double-out-of-range"},
    {"double_too_small", with_item("<Key>k</Key><Double>1e-400</Double>"), "double-out-of-range"},
    {"double_long_exponent", with_item("<Key>k</Key><Double>1e100</Double>"), ""},
    {"double_long_mantissa", with_item("<Key>k</Key><Double>123456789012345678901</Double>"), ""},
    {"double_infinity", with_item("<Key>k</Key><Double>inf</Double>"), ""},
    {"double_hex", with_item("<Key>k</Key><Double>0x1p4</Double>"), ""},
    {"declaration_without_item", "<Declaration/>", "no-item"},
    {"item_without_key", with_item("<Tag>t</Tag>"), "item-without-key"},
    {"empty_item", with_item(""), "item-without-key"},
    {"second_key", with_item("<Key>a</Key><Key>b</Key>"), "key-replaced"},
    {"second_value", with_item("<Key>k</Key><String>a</String><Integer>1</Integer>"),
     "value-replaced"},
    {"duplicate_key",
     "<Declaration><Item><Key>k</Key></Item><Item><Key> k </Key></Item></Declaration>",
     "duplicate-key"},
    {"duplicate_tag", with_item("<Key>k</Key><Tag>t</Tag><Tag>t</Tag>"), "duplicate-tag"},
    {"namespaced_tag", with_item("<Key>k</Key><Tag xmlns='urn:x'>t</Tag>"), "namespaced-element"},
    {"prefixed_value", with_item("<Key>k</Key><v:Integer xmlns:v='urn:v'>1</v:Integer>"),
     "namespaced-element"},
    {"declaration_attribute", "<Declaration Version='2'><Item><Key>k</Key></Item></Declaration>",
     "ignored-attribute"},
    {"item_attribute", "<Declaration><Item Id='1'><Key>k</Key></Item></Declaration>",
     "ignored-attribute"},
    {"value_second_attribute", with_item("<Key>k</Key><String NiceName='N' Unit='%'>a</String>"),
     "ignored-attribute"},
    {"key_child", with_item("<Key>k<b/></Key>"), "ignored-child"},
    {"value_child", with_item("<Key>k</Key><Integer>1<b>2</b></Integer>"), "ignored-child"},
    {"tag_child", with_item("<Key>k</Key><Tag>t<b/></Tag>"), "ignored-child"},
    {"text_in_item", with_item("<Key>k</Key>stray"), "ignored-text"},
    {"text_in_declaration", "<Declaration>stray<Item><Key>k</Key></Item></Declaration>",
     "ignored-text"},
    // The schema and add mode ignore comments: a suppression changes neither.
    {"suppressed_octal",
     with_item("<Key>k</Key><!-- event-declaration-validate: ignore number-octal -->"
               "<Integer>010</Integer>"),
     ""},
};

void PrintTo(const Strict &s, std::ostream *out) {
  *out << s.name;
}

class SchemaStricter : public ::testing::TestWithParam<Strict> {};

TEST_P(SchemaStricter, RejectsWhatAddModeAccepts) {
  TempDir dir;
  const std::string path = dir / "case.xml";
  write_file(path, GetParam().contents);
  ProgramResult verdict = check_schema(path);
  EXPECT_EQ(verdict.status, 3) << verdict.err;
  ToolResult result = add_mode(path);
  EXPECT_EQ(result.status, 0);
  EXPECT_TRUE(reader_lines(result).empty()) << log_text(result);
  if (*GetParam().warning == '\0') return;
  ProgramResult found = validate({"--format=json", path});
  EXPECT_EQ(found.status, 0) << found.out;
  EXPECT_NE(found.out.find(std::string("\"") + GetParam().warning + "\""), std::string::npos)
      << found.out;
}

INSTANTIATE_TEST_SUITE_P(Forms, SchemaStricter, ::testing::ValuesIn(kStricter),
                         [](const auto &p) { return std::string(p.param.name); });

// What the tool's XML layer refuses and XSD cannot express, but xmllint's
// parser refuses as well, so that a build check with xmllint catches it.
const File kRefusedByBoth[] = {
    {"entity_reference",
     "<!DOCTYPE Declaration [<!ENTITY e 'x'>]>\n"
     "<Declaration><Item><Key>&e;</Key></Item></Declaration>"},
    {"entity_from_an_external_dtd",
     "<!DOCTYPE Declaration SYSTEM 'declaration.dtd'>\n"
     "<Declaration><Item><Key>&e;</Key></Item></Declaration>"},
    {"unpaired_high_surrogate", utf16le("<Declaration><Item><Key>k") + std::string("\x00\xd8", 2) +
                                    utf16le("</Key></Item></Declaration>").substr(2)},
    {"unpaired_low_surrogate", utf16le("<Declaration><Item><Key>k") + std::string("\x00\xdc", 2) +
                                   utf16le("</Key></Item></Declaration>").substr(2)},
    {"utf8_encoded_surrogate", "<Declaration><Item><Key>k\xed\xa0\x80</Key></Item></Declaration>"},
    {"unknown_encoding", "<?xml version='1.0' encoding='no-such-encoding'?>\n<Declaration/>"},
};

class SchemaCheckRefuses : public ::testing::TestWithParam<File> {};

TEST_P(SchemaCheckRefuses, AsAddModeDoes) {
  TempDir dir;
  const std::string path = dir / "case.xml";
  write_file(path, GetParam().contents);
  ProgramResult verdict = check_schema(path);
  EXPECT_TRUE(verdict.status == 1 || verdict.status == 3)
      << "xmllint status " << verdict.status << "\n"
      << verdict.err;
  ToolResult result = add_mode(path);
  EXPECT_EQ(result.status, 1);
  ASSERT_FALSE(result.log.empty());
  EXPECT_TRUE(result.log[0].message.starts_with("Failed to load file")) << log_text(result);
}

INSTANTIATE_TEST_SUITE_P(Files, SchemaCheckRefuses, ::testing::ValuesIn(kRefusedByBoth),
                         [](const auto &p) { return std::string(p.param.name); });

// What the schema cannot see: files it accepts and add mode refuses, because
// the XML layer refuses them before any element is checked. The README and the
// schema's own documentation list the same; if xmllint starts refusing one of
// them, this fails and the lists can shrink.
const File kGaps[] = {
    {"entity_declaration",
     "<!DOCTYPE Declaration [<!ENTITY e "
     "'x'>]>\n<Declaration><Item><Key>k</Key></Item></Declaration>"},
    {"attribute_default",
     "<!DOCTYPE Declaration [<!ATTLIST Key Unit CDATA '%'>]>\n"
     "<Declaration><Item><Key>k</Key></Item></Declaration>"},
    {"encoding_unknown_to_the_tool",
     "<?xml version='1.0' "
     "encoding='windows-1252'?>\n<Declaration><Item><Key>k</Key></Item></Declaration>"},
    {"encoding_alias",
     "<?xml version='1.0' "
     "encoding='latin1'?>\n<Declaration><Item><Key>k</Key></Item></Declaration>"},
    {"schema_location_on_key",
     "<Declaration xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance'><Item>"
     "<Key xsi:noNamespaceSchemaLocation='d.xsd'>k</Key></Item></Declaration>"},
    {"schema_location_on_tag",
     "<Declaration xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance'><Item><Key>k</Key>"
     "<Tag xsi:schemaLocation='urn:x x.xsd'>t</Tag></Item></Declaration>"},
    {"schema_location_first_on_value",
     "<Declaration xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance'><Item><Key>k</Key>"
     "<String xsi:schemaLocation='urn:x x.xsd' NiceName='N'>v</String></Item></Declaration>"},
    // Namespace errors that xmllint reports but does not fail on.
    {"empty_prefix_binding", "<Declaration xmlns:p=''><Item><Key>k</Key></Item></Declaration>"},
    {"xml_prefix_rebound",
     "<Declaration xmlns:xml='urn:other'><Item><Key>k</Key></Item></Declaration>"},
    // xmllint reads up to a NUL byte only.
    {"nul_after_root",
     std::string("<Declaration><Item><Key>k</Key></Item></Declaration>") + '\0' + "<"},
    // UTF-16 text whose declaration names another encoding, and a stray byte
    // after UTF-16 text: xmllint goes by the byte order mark and drops the byte.
    {"utf16_declared_utf8",
     utf16le("<?xml version='1.0' encoding='UTF-8'?><Declaration><Item><Key>k</Key></Item>"
             "</Declaration>")},
    {"utf16_stray_byte", utf16le("<Declaration><Item><Key>k</Key></Item></Declaration>") + "x"},
    // White space the prolog must have and xmllint does without.
    {"doctype_without_space",
     "<!DOCTYPEDeclaration><Declaration><Item><Key>k</Key></Item></Declaration>"},
    {"declaration_without_space",
     "<?xml version='1.0' encoding='UTF-8'standalone='yes'?>"
     "<Declaration><Item><Key>k</Key></Item></Declaration>"},
    // Name characters of the current XML edition that expat does not know
    // (U+0487), where the schema has no say: an instruction's target, a
    // namespace prefix.
    {"new_name_character_in_instruction",
     "<?\xd2\x87x data?><Declaration><Item><Key>k</Key></Item></Declaration>"},
    {"new_name_character_in_prefix",
     "<Declaration xmlns:\xd2\x87p='urn:x'><Item><Key>k</Key></Item></Declaration>"},
    // xmllint unpacks a compressed file; add mode reads the bytes.
    {"gzip_compressed", gzip("<Declaration><Item><Key>k</Key></Item></Declaration>")},
};

class SchemaGap : public ::testing::TestWithParam<File> {};

TEST_P(SchemaGap, PassesTheSchemaButNotAddMode) {
  TempDir dir;
  const std::string path = dir / "case.xml";
  write_file(path, GetParam().contents);
  ProgramResult verdict = check_schema(path);
  EXPECT_EQ(verdict.status, 0) << verdict.err;
  ToolResult result = add_mode(path);
  EXPECT_EQ(result.status, 1);
  EXPECT_FALSE(result.log.empty());
  ProgramResult found = validate({path});
  EXPECT_EQ(found.status, 1) << "the validator must say what the schema cannot\n" << found.out;
}

INSTANTIATE_TEST_SUITE_P(Files, SchemaGap, ::testing::ValuesIn(kGaps),
                         [](const auto &p) { return std::string(p.param.name); });

// What passes the schema and add mode, and the validator warns about: the
// file passes both, and the validator warns.
struct WarningGap {
  const char *name;
  std::string contents;
  const char *code;
};

void PrintTo(const WarningGap &g, std::ostream *out) {
  *out << g.name;
}

const WarningGap kWarningGaps[] = {
    // Attribute defaults of an internal DTD that xmllint does not apply and
    // add mode ignores where they land.
    {"attribute_default_on_declaration",
     "<!DOCTYPE Declaration [<!ATTLIST Declaration version CDATA '1'>]>\n"
     "<Declaration><Item><Key>k</Key></Item></Declaration>",
     "ignored-attribute"},
    {"attribute_default_after_nice_name",
     "<!DOCTYPE Declaration [<!ATTLIST String Unit CDATA '%'>]>\n"
     "<Declaration><Item><Key>k</Key><String NiceName='N'>v</String></Item></Declaration>",
     "ignored-attribute"},
    // xmllint goes by the byte order mark, add mode by the declaration.
    {"utf8_mark_declared_latin1",
     "\xef\xbb\xbf<?xml version='1.0' encoding='ISO-8859-1'?>\n"
     "<Declaration><Item><Key>caf\xc3\xa9</Key></Item></Declaration>",
     "encoding-mismatch"},
    // After parsing, protected white space is white space like any other.
    {"cdata_space_in_string",
     "<Declaration><Item><Key>k</Key><String><![CDATA[ on ]]></String></Item></Declaration>",
     "protected-space-trimmed"},
    {"reference_space_in_key", "<Declaration><Item><Key>k&#x20;</Key></Item></Declaration>",
     "protected-space-trimmed"},
    {"reference_space_in_tag",
     "<Declaration><Item><Key>k</Key><Tag>&#9;t</Tag></Item></Declaration>",
     "protected-space-trimmed"},
};

class SchemaWarningGap : public ::testing::TestWithParam<WarningGap> {};

TEST_P(SchemaWarningGap, PassesTheSchemaAndAddModeButNotTheValidator) {
  TempDir dir;
  const std::string path = dir / "case.xml";
  write_file(path, GetParam().contents);
  ProgramResult verdict = check_schema(path);
  EXPECT_EQ(verdict.status, 0) << verdict.err;
  ToolResult result = add_mode(path);
  EXPECT_EQ(result.status, 0);
  EXPECT_TRUE(result.log.empty()) << log_text(result);
  ProgramResult found = validate({"--format=json", path});
  EXPECT_EQ(found.status, 0) << found.out;
  EXPECT_NE(found.out.find(std::string("\"") + GetParam().code + "\""), std::string::npos)
      << found.out;
}

INSTANTIATE_TEST_SUITE_P(Files, SchemaWarningGap, ::testing::ValuesIn(kWarningGaps),
                         [](const auto &p) { return std::string(p.param.name); });

}  // namespace
