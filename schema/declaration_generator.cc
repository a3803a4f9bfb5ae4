/*
 * Builds XML text from weighted random choices, either a new file from the root down or line edits
 * of a given one. The file builder nests: the root holds items, an item joins a key, a value and
 * tags, and these take their bodies from the tables below. Pieces are joined as raw strings with
 * no XML library, so a malformed result is possible. Each choice draws from the one engine,
 * random_, so adding, removing or reordering a draw changes what comes after it for the same seed.
 */
#include "declaration_generator.h"

#include <algorithm>
#include <sstream>

namespace {

// Bodies a developer writes, then bodies the tool reads other than meant.
const std::vector<const char *> kIntegers = {
    "0",    "1",    "42",         "-7",   "+3",   "2147483647", "-2147483648",
    "0x10", "0X1f", "0x7FFFFFFF", "0x01", " 12 ", "\n\t100\n",  ""};
// The numbers sit just past the limits of a signed 32-bit integer: 2147483648 is one above the
// largest, and 4294967297 is 2^32 + 1, which would be 1 if cut to 32 bits.
const std::vector<const char *> kOddIntegers = {
    "010", "00",    "-01", "12abc",      "2147483648", "-2147483649", "0x80000000", "0xFFFFFFFF",
    "0x",  "-0x10", "1e3", "4294967297", "1 2",        "x",           "1.0",        "&#x661;"};
const std::vector<const char *> kBooleans = {"0", "1", "", " 1 ", "<![CDATA[0]]>"};
const std::vector<const char *> kOddBooleans = {"true", "false", "2",   "01",
                                                "-1",   "0x1",   "yes", "1 1"};
const std::vector<const char *> kDoubles = {"2.5",    "0",    "-1.25", "1e3", ".5",    "5.",
                                            "2700.0", "1E-3", "+0.5",  "",    " 3.25 "};
const std::vector<const char *> kOddDoubles = {"1,5", "abc", "inf", "nan", "0x1p4",
                                               "1e",  "e5",  ".",   "--1", "1.5.2",
                                               "INF", "NaN", "1e+", "1 5", "-"};
const std::vector<const char *> kStrings = {
    "on",         "Hallway",       "",    "a &amp; b",      "<![CDATA[ <x> ]]>", "  padded  ",
    "two\nlines", "&#xE9;t&#xE9;", "1,5", "x<!-- note -->y"};
const std::vector<const char *> kValueElements = {"String", "Integer", "Boolean", "Double"};
const std::vector<const char *> kTagNames = {"data", "source", "property-state", "alarm", "a b"};
const std::vector<const char *> kSpaces = {"", " ", "\n", "\n  ", "\r\n    ", "\t"};

// The body goes in unescaped, so it must already be XML text.
std::string tag(const std::string &body) {
  return "<Tag>" + body + "</Tag>";
}

}  // namespace

bool DeclarationGenerator::chance(double probability) {
  return std::bernoulli_distribution(probability)(random_);
}

// Gives 0 to bound - 1. The bound must be at least 1, since 0 - 1 wraps to the largest size_t.
size_t DeclarationGenerator::below(size_t bound) {
  return std::uniform_int_distribution<size_t>(0, bound - 1)(random_);
}

// The list must not be empty. The result points at a string literal, not into the vector, so
// callers may pass a temporary braced list.
const char *DeclarationGenerator::pick(const std::vector<const char *> &from) {
  return from[below(from.size())];
}

const char *DeclarationGenerator::pick(const std::vector<const char *> &usual,
                                       const std::vector<const char *> &odd, double odd_chance) {
  return chance(odd_chance) ? pick(odd) : pick(usual);
}

std::string DeclarationGenerator::root_attributes() {
  std::string out;
  if (chance(0.3)) {
    out +=
        " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""
        " xsi:noNamespaceSchemaLocation=\"declaration.xsd\"";
  }
  if (chance(0.04)) out += pick({" version=\"1\"", " xml:lang=\"en\"", " Name=\"lights\""});
  return out;
}

std::string DeclarationGenerator::key(size_t index) {
  // Names mostly distinct; now and then one that an earlier Item has.
  std::string name = chance(0.04) ? "key0" : "key" + std::to_string(index);
  std::string body = name;
  // Cases 4 to 7 fall to the default, so half the keys stay plain. The others spell the same name
  // differently: "key3" becomes "&#x6B;ey3", where the reference stands for the k.
  switch (below(8)) {
    case 0: body = " " + name + " "; break;
    case 1: body = "<![CDATA[" + name + "]]>"; break;
    case 2: body = "&#x6B;" + name.substr(1); break;
    case 3: body = name + "<!-- c -->"; break;
    default: break;
  }
  // Replaces the form chosen above: a blank body or one with a child element.
  if (chance(0.04)) {
    const std::string odd[] = {"", "   ", "&#x20;", "<b/>" + name, name + "<b>x</b>"};
    body = odd[below(std::size(odd))];
  }

  std::vector<std::string> attributes;
  if (chance(0.5)) attributes.emplace_back(" NameSpace=\"tns1:Device\"");
  if (chance(0.5)) attributes.emplace_back(" NiceName=\"Nice " + name + "\"");
  if (chance(0.03)) attributes.emplace_back(pick({" Unit=\"%\"", " xml:lang=\"en\""}));
  // Each attribute brings its own leading space, so they can be joined in any order.
  std::shuffle(attributes.begin(), attributes.end(), random_);
  std::string joined;
  for (const std::string &a : attributes) joined += a;
  return "<Key" + joined + ">" + body + "</Key>";
}

std::string DeclarationGenerator::value() {
  std::string name = pick(kValueElements);
  std::string body;
  if (name == "String") body = pick(kStrings);
  if (name == "Integer") body = pick(kIntegers, kOddIntegers, 0.12);
  if (name == "Boolean") body = pick(kBooleans, kOddBooleans, 0.12);
  if (name == "Double") body = pick(kDoubles, kOddDoubles, 0.12);
  if (chance(0.02)) body += "<b/>";

  std::string attributes;
  if (chance(0.5)) attributes = " NiceName=\"Value\"";
  // Assigns rather than appends, so NiceName can't appear twice, which would make the file
  // malformed.
  if (chance(0.03)) attributes = pick({" NiceName=\"V\" Unit=\"%\"", " Unit=\"%\""});
  return "<" + name + attributes + ">" + body + "</" + name + ">";
}

std::vector<std::string> DeclarationGenerator::tags() {
  std::vector<const char *> names = kTagNames;
  std::shuffle(names.begin(), names.end(), random_);
  std::vector<std::string> out;
  // At most 3 of the 5 shuffled names, so the index stays in range and these tags are distinct.
  const size_t count = below(4);
  out.reserve(count);
  for (size_t i = 0; i < count; ++i) out.push_back(tag(names[i]));
  // A duplicate only if "data" is among the names drawn above.
  if (chance(0.03)) out.push_back(tag("data"));
  if (chance(0.02)) out.emplace_back(pick({"<Tag/>", "<Tag> </Tag>", "<Tag Kind=\"x\">t</Tag>"}));
  return out;
}

std::string DeclarationGenerator::odd_child() {
  return pick({"<Float>1.0</Float>", "<Unit>%</Unit>", "<p:Tag xmlns:p=\"urn:p\">t</p:Tag>",
               "<Tag xmlns=\"urn:x\">t</Tag>", "<Integer>1</Integer>", "<Key>second</Key>", "text",
               "<!-- comment -->", "<?note x?>"});
}

std::string DeclarationGenerator::item(size_t index) {
  std::vector<std::string> children;
  if (!chance(0.03)) children.push_back(key(index));
  if (chance(0.85)) children.push_back(value());
  for (std::string &tag : tags()) children.push_back(std::move(tag));
  if (chance(0.08)) children.push_back(odd_child());
  // Without the shuffle the order is key, value, tags, odd child.
  if (chance(0.4)) std::shuffle(children.begin(), children.end(), random_);

  const std::string indent = pick(kSpaces);
  std::string attributes = chance(0.03) ? pick({" id=\"1\"", " xml:lang=\"en\""}) : "";
  std::string out = "<Item" + attributes + ">";
  for (const std::string &child : children) out += indent + child;
  return out + indent + "</Item>";
}

std::string DeclarationGenerator::declaration() {
  std::string out =
      pick({"", "<?xml version=\"1.0\"?>\n", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n",
            "<?xml version='1.0' encoding='utf-8' standalone='yes'?>\n",
            "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n", "\xef\xbb\xbf"});
  // Follows the XML declaration, which must be the first thing in a file.
  if (chance(0.2)) out += "<!-- generated -->\n";
  // The chosen name is used again in the closing tag, so even an odd root is well-formed.
  const char *root = chance(0.02) ? pick({"Declarations", "declaration"}) : "Declaration";
  out += std::string("<") + root + root_attributes() + ">";
  const size_t items = chance(0.03) ? 0 : 1 + below(5);
  const std::string newline = chance(0.2) ? "\r\n" : "\n";
  for (size_t i = 0; i < items; ++i) {
    out += newline + "  " + item(i);
    if (chance(0.02)) out += "stray text";
  }
  return out + newline + "</" + root + ">" + newline;
}

std::string DeclarationGenerator::mutate_lines(const std::string &original) {
  std::vector<std::string> lines;
  std::istringstream in(original);
  // getline drops the "\n" but keeps a "\r", so CRLF endings survive. The output ends each line
  // with "\n", even if the original's last line had none.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  const size_t changes = 1 + below(3);
  // Stops early once a single line is left, so deletions can't empty the file.
  for (size_t c = 0; c < changes && lines.size() > 1; ++c) {
    const size_t at = below(lines.size());
    const auto position = lines.begin() + static_cast<std::ptrdiff_t>(at);
    std::string line = lines[at];
    switch (below(4)) {
      case 0: lines.erase(position); break;
      case 1: lines.insert(position, line); break;
      case 2:
        // The last line has no next one, so that draw changes nothing.
        if (at + 1 < lines.size()) std::swap(lines[at], lines[at + 1]);
        break;
      default: {
        // Another body between the first '>' and the next '<'.
        const size_t open = line.find('>');
        // If there is no '>', npos carries over into close and one check covers both cases. For
        // "<Key>k</Key>", open is 4 and close is 6, so one character at 5 is replaced. A line with
        // only "<Item>" stays as it is.
        const size_t close = open == std::string::npos ? open : line.find('<', open);
        if (close == std::string::npos) break;
        // Draws one body from each of the four groups, then takes one of them with equal chance
        // whatever the element is, so an Integer may get a string.
        const char *body =
            pick({pick(kIntegers, kOddIntegers, 0.5), pick(kBooleans, kOddBooleans, 0.5),
                  pick(kDoubles, kOddDoubles, 0.5), pick(kStrings)});
        line.replace(open + 1, close - open - 1, body);
        lines[at] = line;
        break;
      }
    }
  }
  std::string out;
  for (const std::string &line : lines) out += line + "\n";
  return out;
}
