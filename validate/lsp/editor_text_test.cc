// An editor's text as the bytes of its file: in the encoding its declaration
// names, after the disk's UTF-8 byte order mark, and checked as the loader
// checks that file.
#include "validate/lsp/editor_text.h"

#include <glib.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>

#include "validate/file_check.h"

namespace {

// The last letter of the key is two bytes in UTF-8 and the single byte E9 in ISO-8859-1, so a
// conversion left out shows in the bytes.
const std::string kLatin1Text =
    "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<Declaration><Item><Key>caf\xC3\xA9</Key>"
    "</Item></Declaration>\n";

TEST(EditorText, IsWrittenInTheEncodingItsDeclarationNames) {
  const struct {
    std::string name;
    std::string text;
    bool mark;
    std::string bytes;
    std::string encoding;
  } cases[] = {
      {"UTF-8 as it is", "<a>\xC3\xA9</a>", false, "<a>\xC3\xA9</a>", ""},
      {"named UTF-8", "<?xml version='1.0' encoding='utf-8'?><a>\xC3\xA9</a>", false,
       "<?xml version='1.0' encoding='utf-8'?><a>\xC3\xA9</a>", ""},
      {"ISO-8859-1", kLatin1Text, false,
       "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<Declaration><Item><Key>caf\xE9</Key>"
       "</Item></Declaration>\n",
       "ISO-8859-1"},
      {"the disk's mark first", "<a/>", true, "\xEF\xBB\xBF<a/>", ""},
      {"an encoding nobody knows", "<?xml version='1.0' encoding='x-none'?><a/>", false,
       "<?xml version='1.0' encoding='x-none'?><a/>", ""},
  };
  for (const auto &c : cases) {
    const CheckedText checked = checked_text(c.text, c.mark);
    EXPECT_EQ(checked.bytes, c.bytes) << c.name;
    EXPECT_EQ(checked.encoding, c.encoding) << c.name;
    EXPECT_EQ(checked.unwritable.line, 0u) << c.name;
  }
}

TEST(EditorText, UnwritableCharactersAreQuestionMarksInTheirPlaces) {
  // "€" on line 2, after "<Declaration><Item><Key>" (column 25).
  std::string text = kLatin1Text;
  // The letter after the replaced ones stays, to show that conversion goes on behind the
  // unwritable character.
  text.replace(text.find("caf"), 3, "\xE2\x82\xAC");
  const CheckedText checked = checked_text(text, false);
  EXPECT_EQ(checked.unwritable, (XmlPosition{2, 25}));
  EXPECT_NE(checked.bytes.find("<Key>?\xE9</Key>"), std::string::npos) << checked.bytes;
}

TEST(EditorText, ChecksAsTheFileWrittenSoChecks) {
  // UTF-16 with its byte order mark, and ISO-8859-1 after a UTF-8 mark that
  // the disk's file has: the validator reads both as it reads the files.
  std::string utf16 = kLatin1Text;
  utf16.replace(utf16.find("ISO-8859-1"), 10, "UTF-16");
  g_autofree gchar *dir = g_dir_make_tmp("editor-text-XXXXXX", nullptr);
  ASSERT_NE(dir, nullptr);
  for (const auto &[text, mark] : {std::pair(utf16, false), std::pair(kLatin1Text, true)}) {
    const CheckedText checked = checked_text(text, mark);
    g_autofree gchar *file = g_build_filename(dir, "a.xml", nullptr);
    ASSERT_TRUE(g_file_set_contents(file, checked.bytes.data(),
                                    static_cast<gssize>(checked.bytes.size()), nullptr));
    // With a text given, the path is not read but still names the file, so the two results can be
    // compared message by message.
    FileDiagnostics from_text = check_file(file, file, &checked.bytes);
    FileDiagnostics from_file = check_file(file, file);
    ASSERT_EQ(from_text.diagnostics.size(), from_file.diagnostics.size());
    for (std::size_t i = 0; i < from_text.diagnostics.size(); ++i) {
      EXPECT_EQ(from_text.diagnostics[i].message.str(), from_file.diagnostics[i].message.str());
    }
    EXPECT_EQ(from_text.rejected, from_file.rejected);
    EXPECT_FALSE(from_text.rejected) << text;
    // The UTF-16 file starts with a mark too, but not the UTF-8 one, so false is expected for it.
    EXPECT_EQ(file_starts_with_utf8_mark(file), mark);
    (void)g_remove(file);
  }
  // A file that cannot be opened counts as one without a mark.
  EXPECT_FALSE(file_starts_with_utf8_mark(std::string(dir) + "/missing.xml"));
  (void)g_rmdir(dir);
}

TEST(EditorText, InvalidUtf8BecomesReplacementCharacters) {
  // The literal is split because a hex escape takes all hex digits after it, and b is one. C3
  // opens a two-byte sequence that the end of the text cuts off.
  EXPECT_EQ(valid_utf8("a\xFF"
                       "b\xC3"),
            "a\xEF\xBF\xBD"
            "b\xEF\xBF\xBD");
  // The length is given because a string built from the bare literal would end at the NUL.
  EXPECT_EQ(valid_utf8(std::string("a\0b", 3)),
            "a\xEF\xBF\xBD"
            "b");
  // Valid text comes back as it was.
  EXPECT_EQ(valid_utf8("\xC3\xA9"), "\xC3\xA9");
}

}  // namespace
