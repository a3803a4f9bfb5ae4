/*
 * Keeps one constant table of the diagnostic codes, with each code's printed name, severity and
 * explanatory texts, and answers lookups from it. There are two ways to an entry: code_info goes
 * from an enumerator straight to its row by index, while find_code goes from a printed name to its
 * row by search. The index works only while the rows stand in the enumeration's order, so two
 * compile-time assertions guard the order and the length, and a misplaced row stops the build. The
 * data is fixed at compile time and never changes, so the functions may be called in any order.
 */
#include "validate/codes.h"

#include <cstring>

namespace {

// Short name that keeps the table rows narrow. The rows marked with it are those whose text says
// that the run fails, so a row's severity and its account of add mode must be changed together.
constexpr Severity E = Severity::kError;
// Marks the rows that do not by themselves fail the run according to their text: add mode reads
// the input in its own way, ignores it, skips it, or hands on something that the event system
// refuses.
constexpr Severity W = Severity::kWarning;

// One entry per Code, in the enumeration's order (checked below).
constexpr CodeInfo kCodes[] = {
    {Code::kLoadFailed, "load-failed", E,
     "The file cannot be read, is not well-formed XML, or declares or uses an entity.",
     "Add mode logs \"Failed to load file\", registers nothing from this file or any file listed "
     "after it, and the run fails.",
     "Fix the XML at the position shown (the parser's reason is the message); write characters "
     "directly or as character references instead of entities."},
    {Code::kWrongRoot, "wrong-root", E,
     "The root element is not Declaration, or it is in a namespace.",
     "Add mode rejects the file and the run fails.",
     "Make the root <Declaration> without a namespace (no xmlns=\"...\", no prefix)."},
    {Code::kWrongChild, "wrong-child", E,
     "A child of Declaration is not Item, or it is in a namespace.",
     "Add mode rejects the file and the run fails.",
     "Put only <Item> elements, without a namespace, directly inside <Declaration>."},
    {Code::kKeyAttribute, "key-attribute", E,
     "A Key has an attribute other than NameSpace and NiceName.",
     "Add mode rejects the file and the run fails.",
     "Remove the attribute, or correct its spelling to NameSpace or NiceName."},
    {Code::kKeyWithoutBody, "key-without-body", E, "A Key has no text (or only white space).",
     "Add mode rejects the file and the run fails.",
     "Write the key's name as the text of the Key: <Key>name</Key>."},
    {Code::kValueAttribute, "value-attribute", E,
     "The first attribute of a String, Double, Integer or Boolean element is not NiceName.",
     "Add mode rejects the file and the run fails.",
     "Write NiceName as the first attribute of the value element, or remove the attribute."},
    {Code::kTagAttribute, "tag-attribute", E, "A Tag has an attribute.",
     "Add mode rejects the file and the run fails.", "Remove every attribute from the Tag."},
    {Code::kTagWithoutBody, "tag-without-body", E, "A Tag has no text (or only white space).",
     "Add mode rejects the file and the run fails.",
     "Write the tag as the text of the Tag: <Tag>data</Tag>, or remove the empty Tag."},
    {Code::kUnexpectedElement, "unexpected-element", E,
     "An element inside Item is none of Key, String, Double, Integer, Boolean and Tag.",
     "Add mode rejects the file and the run fails.",
     "Correct the element's name (names are case-sensitive) or remove the element."},
    {Code::kNumberNotWhole, "number-not-whole", W,
     "An Integer's text is not wholly a number, such as \"12abc\" or \"1.5\".",
     "Add mode reads the number up to the first character that does not fit (\"12abc\" reads as "
     "12; text without digits reads as 0) and registers that value.",
     "Write a whole number: decimal, or hexadecimal with 0x."},
    {Code::kNumberOutOfRange, "number-out-of-range", W,
     "An Integer's number does not fit in 32 bits (from -2147483648 to 2147483647).",
     "Add mode keeps only the low 32 bits (4294967297 reads as 1), after numbers beyond 64 bits "
     "have been cut to the 64-bit limits.",
     "Write a number that fits in 32 bits."},
    {Code::kNumberOctal, "number-octal", W,
     "An Integer's number starts with 0 and more digits, so it is read in base 8.",
     "Add mode reads \"010\" as 8, not 10.",
     "Leave out the leading zeros, or write the number in hexadecimal with 0x."},
    {Code::kBooleanNot0Or1, "boolean-not-0-or-1", W,
     "A Boolean's text is other than 0 or 1, such as \"true\" or \"yes\".",
     "Add mode reads a Boolean as a number: words such as \"true\" read as 0, false; other "
     "numbers keep their value.",
     "Write 1 for true and 0 for false."},
    {Code::kDoubleNotWhole, "double-not-whole", W,
     "A Double's text is not wholly a number in C's notation, such as \"1,5\".",
     "Add mode reads the number up to the first character that does not fit, with '.' as the "
     "decimal point whatever the locale: \"1,5\" reads as 1, text without a number as 0.",
     "Write the number with '.' as the decimal point and nothing after it: 1.5, 2e3, 0x1p4."},
    {Code::kDoubleOutOfRange, "double-out-of-range", W,
     "A Double's number is too large for a double, or so small that it reads as 0 although "
     "the text is not zero. A tiny number that reads as a tiny number (a subnormal one) is "
     "fine.",
     "Add mode registers infinity for a number too large, and 0 for one too small.",
     "Write a number within the range of a double (about 2.2e-308 to 1.8e308)."},
    {Code::kItemWithoutKey, "item-without-key", W, "An Item has no Key element.",
     "Add mode passes a key without a name to the event system, which refuses it; the run "
     "still succeeds.",
     "Give the Item a <Key>name</Key>, or remove the Item."},
    {Code::kKeyReplaced, "key-replaced", W, "An Item has a second Key.",
     "The later Key's name replaces the earlier one; a NameSpace or NiceName that the later Key "
     "does not give again stays from the earlier Key.",
     "Keep one Key per Item; write another Item for another key."},
    {Code::kValueReplaced, "value-replaced", W,
     "An Item has a second String, Double, Integer or Boolean element.",
     "The later element replaces the key's type and value (with none, when it has no text); the "
     "display name stays from the earlier one unless the later one has its own NiceName.",
     "Keep one value element per Item."},
    {Code::kDuplicateKey, "duplicate-key", W, "Two Items of one file declare the same key name.",
     "Both reach the event system under one name: the later Item replaces what the earlier one "
     "declared.",
     "Rename one of the keys, or remove one of the Items."},
    {Code::kDuplicateTag, "duplicate-tag", W, "An Item has the same Tag twice.",
     "Add mode passes the tag to the event system twice.", "Remove the repeated Tag."},
    {Code::kNamespacedElement, "namespaced-element", W,
     "An element inside Item is in a namespace (a prefix, or an xmlns on it).",
     "Add mode checks namespaces only on Declaration and Item: the element is read by its local "
     "name as if it had none.",
     "Remove the prefix or the xmlns from the element."},
    {Code::kIgnoredAttribute, "ignored-attribute", W,
     "An attribute that add mode does not read: any on Declaration or Item (except xmlns and "
     "xsi: attributes, which a schema reference needs), or one after the first on a value "
     "element.",
     "Add mode ignores the attribute; whatever it was meant to say is lost.",
     "Remove the attribute; for a display name write NiceName as the first attribute of the "
     "value element or on the Key."},
    {Code::kIgnoredChild, "ignored-child", W, "An element inside a Key, a value element or a Tag.",
     "Add mode ignores the element and everything in it.",
     "Move the element to where it belongs (directly inside the Item) or remove it."},
    {Code::kIgnoredText, "ignored-text", W, "Text directly inside Declaration or Item.",
     "Add mode ignores the text.",
     "Put the text into the element it belongs to (a Key, a value element or a Tag), or make it "
     "a comment."},
    {Code::kNoItem, "no-item", W, "The Declaration has no Item.",
     "Add mode registers a declaration without any key.",
     "Add the Items, or remove the file if the declaration is not wanted."},
    {Code::kDuplicateDeclaration, "duplicate-declaration", W,
     "Two files of a directory have names that give the same declaration name, such as "
     "lamp.xml and lamp.xml~.",
     "Add mode registers both under one name, one after the other, in the order the file system "
     "lists them: the file listed later replaces the other.",
     "Remove or rename one of the files; keep backups out of the application's directory."},
    {Code::kEmptyDeclarationName, "empty-declaration-name", W,
     "A file's name starts with \".xml\", so its declaration name is empty.",
     "Add mode passes the empty name to the event system, which refuses the declaration; the "
     "run still succeeds.",
     "Name the file after its declaration: name.xml."},
    {Code::kNameWithoutXml, "name-without-xml", W,
     "A valid declaration file whose name has no \".xml\".",
     "Add mode reads every regular file of the directory and registers this one under its whole "
     "name.",
     "Name the file name.xml, or move it out of the application's directory if it is not a "
     "declaration."},
    {Code::kNameAfterXml, "name-after-xml", W,
     "A file's name goes on after its first \".xml\", such as lamp.xml.bak.",
     "Add mode cuts the declaration name at the first \".xml\": lamp.xml.bak is registered as "
     "lamp.",
     "Name the file name.xml; keep backups out of the application's directory."},
    {Code::kSkippedEntry, "skipped-entry", W,
     "An entry of a directory that is not a regular file or a link to one: a subdirectory, a "
     "link to nothing, a FIFO, a socket or a device.",
     "Add mode skips it without a word: a declaration meant to be in it, or behind a broken "
     "link, is never registered. Remove mode still asks to withdraw a declaration of its name.",
     "Keep only declaration files in the application's directory; fix or remove broken links."},
    {Code::kEncodingMismatch, "encoding-mismatch", W,
     "The file starts with a UTF-8 byte-order mark, but its XML declaration names another "
     "encoding, such as ISO-8859-1.",
     "Add mode reads the bytes in the encoding the declaration names: every character that is "
     "not ASCII is registered garbled (\"é\" as \"Ã©\").",
     "Name the encoding the file is written in: encoding=\"UTF-8\", or leave out the "
     "encoding; or save the file without the mark."},
    {Code::kProtectedSpaceTrimmed, "protected-space-trimmed", W,
     "The text of a Key, a value element or a Tag starts or ends with white space that the "
     "file protects on purpose: a character reference such as &#x20; or white space inside "
     "CDATA.",
     "Add mode trims white space around every text, protected or not: \"<![CDATA[ on ]]>\" is "
     "registered as \"on\", and a text of white space alone as no text.",
     "Leave out the white space, or put it inside the text; a value that must start or end "
     "with a space cannot be declared."},
    {Code::kUnusedSuppression, "unused-suppression", W,
     "A comment <!-- event-declaration-validate: ignore CODE[,CODE...] --> silences nothing: "
     "no such warning is left where it stands, it names an error or no code, or it stands "
     "before no element.",
     "Nothing: add mode ignores comments. The comment only hides a warning that may come "
     "back unnoticed.",
     "Remove the code from the comment, or the comment; correct the code's name; put the "
     "comment directly before the element the warning is about."},
};

// Compares each row's code with the row's index and stops at the first mismatch. It is constexpr
// so that the assertion below can run it during compilation, at no cost when the program runs. A
// swapped, repeated or left-out row in the middle shifts some code away from its index and gives
// false. Rows missing at the end go unnoticed here, because the loop knows only the rows that
// exist.
constexpr bool in_enumeration_order() {
  for (std::size_t i = 0; i < std::size(kCodes); ++i) {
    // With the rows of kWrongRoot and kWrongChild swapped, for example, row 1 would hold the code
    // with value 2, and the comparison fails at i = 1. The cast is needed because an enumerator is
    // compared with an unsigned index.
    if (static_cast<std::size_t>(kCodes[i].code) != i) return false;
  }
  return true;
}
// Without this, a row inserted in the wrong place would still compile, and code_info would return
// another code's name, severity and advice.
static_assert(in_enumeration_order());
// Completes the order check by fixing the table's length: the last row has index 32, and 32 + 1
// equals the 33 rows. If the final row were dropped, the order check would still pass, but this
// one would compare 33 with 32 and stop the build. It relies on kUnusedSuppression being the last
// enumerator, so a code appended after it has to be named here instead.
static_assert(static_cast<std::size_t>(Code::kUnusedSuppression) + 1 == std::size(kCodes));

}  // namespace

// The span refers to the table itself and copies nothing. The table has static storage, so the
// span and pointers to its entries stay valid for the whole run, and the caller has nothing to
// free. An entry's position in the span equals the numeric value of its code.
std::span<const CodeInfo> all_codes() {
  return kCodes;
}

// Takes constant time, because the code's numeric value is the row's index: kNumberOctal has the
// value 11 and selects row 11, "number-octal". The reference points into the static table, so it
// may be kept without copying the entry.
const CodeInfo &code_info(Code code) {
  // No range check happens here. The argument must be one of the enumerators; a number cast to
  // Code from outside the range 0 to 32 would index past the table.
  return kCodes[static_cast<std::size_t>(code)];
}

// Searches the rows from first to last, at most 33 string comparisons, so it suits names typed by
// a user better than repeated lookups in a loop. The argument must be a terminated string and not
// NULL, since strcmp reads it at once. The result points into the static table and must not be
// freed.
const CodeInfo *find_code(const char *name) {
  for (const CodeInfo &info : kCodes) {
    // The match is exact and case-sensitive: "key-replaced" finds its row, while "Key-Replaced",
    // "key-replaced " with a trailing space, or the beginning "key" do not.
    if (strcmp(info.name, name) == 0) return &info;
  }
  // Reached for an unknown name and also for an empty one, as no row has an empty name. Callers
  // have to test for this before they use the entry.
  return nullptr;
}

// Returns string literals, which live as long as the program and must not be freed. Everything
// other than kError is called "warning", so a further severity would carry that word until it gets
// a branch of its own.
const char *severity_name(Severity severity) {
  return severity == Severity::kError ? "error" : "warning";
}
