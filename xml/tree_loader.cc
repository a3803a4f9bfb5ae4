// The tree loader on expat.
//
// Files come from third-party packages, so loading is strict and bounded: the
// file is read whole and parsed in one call, any entity declaration or
// reference to an entity the parser cannot resolve makes the file fail to
// load, nothing outside the file is ever read, and neither building nor
// freeing the tree recurses, so nesting depth costs heap, never stack.
//
// A tree lives in one arena, which the root node heads: freeing the root
// releases the whole tree at once, without a walk or a free per string. The
// tree is kept small, whatever the file's shape: each element is one record,
// the list cell that links it into its parent's children with the node after
// it, and its position after that only when positions were asked for; an
// element or attribute name is stored once per document, however often it
// occurs. The file is read straight into the parser's own buffer, which goes
// as soon as the text is parsed.
#include "xml/tree_loader.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include <expat.h>

#include <new>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "common/unique_fd.h"
#include "xml/arena.h"

namespace {

// Separates namespace URI, local name and prefix in the names expat reports.
// A control character that XML 1.0 allows nowhere, not even as a reference.
constexpr char kSeparator = '\x1F';

// A node and, in a tree with positions, where its start tag begins.
struct PositionedNode {
  XmlNode node;
  XmlPosition position;
};
static_assert(offsetof(PositionedNode, node) == 0);

// An element below the root: the list cell that holds it in its parent's
// children, then the node. Without positions the record ends before the
// position.
struct PlacedNode {
  GList cell;
  PositionedNode element;
};

// The root node heads the document, so that xml_tree_free finds its arena.
struct Document {
  PositionedNode root;
  bool positions = false;
  Arena arena;
  // What the validator asks of trees with positions.
  XmlEncodingFacts encoding;
  std::unordered_set<const XmlNode *> trimmed_protected_space;  // rare: a set, not a field
  std::vector<XmlComment> comments;
};

// An attribute: the list cell that holds it, the attribute, and in a tree
// with positions its namespace URI. Without positions the record ends before
// the URI.
struct PlacedAttribute {
  GList cell;
  XmlAttribute attribute;
  const gchar *uri;
};

// How the text is made of units, as the parser tells it from its first bytes.
enum class TextUnits : std::uint8_t { kBytes, kUtf16LittleEndian, kUtf16BigEndian };

TextUnits text_units(const gchar *contents, gsize length) {
  if (length < 2) return TextUnits::kBytes;
  const auto *bytes = reinterpret_cast<const guchar *>(contents);
  if ((bytes[0] == 0xFE && bytes[1] == 0xFF) || bytes[0] == 0) return TextUnits::kUtf16BigEndian;
  if ((bytes[0] == 0xFF && bytes[1] == 0xFE) || bytes[1] == 0) return TextUnits::kUtf16LittleEndian;
  return TextUnits::kBytes;
}

// White space of an open element's text that the file protects (a character
// reference, CDATA), tracked only in a tree with positions.
struct ProtectedSpace {
  gsize end = 0;         // just past the last protected white space kept so far
  bool dropped = false;  // some was dropped as leading white space
};
static_assert(offsetof(Document, root) == 0);

// The document's names, each stored once in its arena. A declaration file
// uses a handful, looked up in a row; a table takes over for a file with
// many, up to a bound: past it a new name is copied where it occurs, so that
// a file of ever new names costs no more than their text.
class NameTable {
 public:
  explicit NameTable(Arena *arena) : arena_(arena) {}

  gchar *get(std::string_view name) {
    if (table_.empty()) {
      for (const Known &known : few_) {
        if (name == known.view()) return known.text;
      }
      gchar *stored = copy(name);
      if (few_.size() < kFew) {
        few_.push_back({stored, name.size()});
        return stored;
      }
      for (const Known &known : few_) table_.emplace(known.view(), known.text);
      table_.emplace(std::string_view(stored, name.size()), stored);
      return stored;
    }
    auto found = table_.find(name);
    if (found != table_.end()) return found->second;
    gchar *stored = copy(name);
    if (table_.size() < kMany) table_.emplace(std::string_view(stored, name.size()), stored);
    return stored;
  }

 private:
  static constexpr std::size_t kFew = 16;
  static constexpr std::size_t kMany = 4096;
  struct Known {
    gchar *text;  // the arena's copy
    gsize length;
    std::string_view view() const { return {text, length}; }
  };
  gchar *copy(std::string_view name) { return arena_->strndup(name.data(), name.size()); }
  Arena *arena_;
  std::vector<Known> few_;
  std::unordered_map<std::string_view, gchar *> table_;
};

// Where the elements of a UTF-8 text without carriage returns start,
// counted as expat counts them (lines from 1, columns in characters from 0),
// but from the text itself: the C library's search for line feeds where
// expat walks its encoding tables byte by byte, which made positions half the
// cost of a small file.
class Utf8Positions {
 public:
  // The position at byte |at| of |text|; |at| never goes back.
  XmlPosition at(const char *text, gsize at) {
    if (at <= counted_) return {line_, column_};
    const char *end = text + at;
    const char *line = text + counted_;
    while (const auto *feed = static_cast<const char *>(memchr(line, '\n', end - line))) {
      ++line_;
      column_ = 0;
      line = feed + 1;
    }
    // Each character once, at its first byte.
    guint32 characters = 0;
    for (const char *p = line; p < end; ++p) {
      characters += (static_cast<guchar>(*p) & 0xC0) != 0x80 ? 1 : 0;
    }
    column_ += characters;
    counted_ = at;
    return {line_, column_};
  }

 private:
  gsize counted_ = 0;
  guint32 line_ = 1;
  guint32 column_ = 0;
};

struct Builder {
  explicit Builder(Document *d) : document(d), names(&d->arena) {
    open.reserve(8);
    last.reserve(8);
    texts.reserve(8);
  }
  XML_Parser parser = nullptr;  // borrowed: to stop it from a handler
  Document *document;
  NameTable names;
  bool utf8 = false;             // UTF-8 without CR, so positions are counted here
  Utf8Positions utf8_positions;  // then, how far they are counted
  bool byte_order_mark = false;  // the text starts with one
  bool has_root = false;
  std::vector<XmlNode *> open;     // the elements not yet ended, innermost last
  std::vector<GList *> last;       // the last child cell of open[i], or NULL
  std::vector<std::string> texts;  // the character data of open[i]; kept for reuse
  std::string written;             // an attribute's name being put together; kept for reuse
  const char *refusal = nullptr;   // why a construct we do not accept was refused
  XmlPosition refused_at;
  // With positions: the text parsed, the protected white space of open[i],
  // whether the parser is inside CDATA, and where the last markup that no
  // other handler took ended.
  const gchar *contents = nullptr;
  gsize length = 0;
  TextUnits units = TextUnits::kBytes;
  std::vector<ProtectedSpace> protected_space;
  bool in_cdata = false;
  XmlPosition after_default;
  std::vector<gsize> awaiting;  // comments not yet followed by an element
};

// Bodies this long keep their buffer instead of being copied.
constexpr gsize kKeepBody = 4096;

bool is_xml_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// expat 2.9 deprecates the position calls of XML_Size and XML_Index for
// their 64-bit twins, which older releases lack.
#if XML_MAJOR_VERSION > 2 || (XML_MAJOR_VERSION == 2 && XML_MINOR_VERSION >= 9)
guint64 current_line(XML_Parser parser) {
  return XML_GetCurrentLineNumber64(parser);
}
guint64 current_column(XML_Parser parser) {
  return XML_GetCurrentColumnNumber64(parser);
}
gint64 current_byte_index(XML_Parser parser) {
  return XML_GetCurrentByteIndex64(parser);
}
#else
guint64 current_line(XML_Parser parser) {
  return XML_GetCurrentLineNumber(parser);
}
guint64 current_column(XML_Parser parser) {
  return XML_GetCurrentColumnNumber(parser);
}
gint64 current_byte_index(XML_Parser parser) {
  return XML_GetCurrentByteIndex(parser);
}
#endif

// expat counts lines from 1 and columns from 0, and a byte order mark as a
// column of the first line, which no editor shows.
XmlPosition current_position(XML_Parser parser, bool byte_order_mark) {
  XmlPosition position{static_cast<guint32>(current_line(parser)),
                       static_cast<guint32>(current_column(parser)) + 1};
  if (byte_order_mark && position.line == 1 && position.column > 1) position.column -= 1;
  return position;
}

// Where what the parser reports begins: an element's start tag, a comment,
// other markup. Counted by the loader in a UTF-8 text with line feeds alone,
// so the parser never walks the text for it; by the parser otherwise.
XmlPosition position_here(Builder *builder) {
  if (!builder->utf8) return current_position(builder->parser, builder->byte_order_mark);
  const gint64 at = current_byte_index(builder->parser);
  XmlPosition position = builder->utf8_positions.at(builder->contents, static_cast<gsize>(at));
  position.column += 1;
  if (builder->byte_order_mark && position.line == 1 && position.column > 1) position.column -= 1;
  return position;
}

// Whether the text is UTF-8 unless its XML declaration says otherwise (no
// UTF-16 byte order mark, no zero byte where an ASCII character of the
// prolog stands) and ends its lines with line feeds alone, the case the
// loader counts positions of itself.
bool may_be_utf8_with_line_feeds(const gchar *contents, gsize length) {
  const auto *bytes = reinterpret_cast<const guchar *>(contents);
  if (length >= 2) {
    if ((bytes[0] == 0xFF && bytes[1] == 0xFE) || (bytes[0] == 0xFE && bytes[1] == 0xFF))
      return false;
    if (bytes[0] == 0 || bytes[1] == 0) return false;
  }
  return memchr(contents, '\r', length) == nullptr;
}

bool starts_with_byte_order_mark(const gchar *contents, gsize length) {
  const auto *bytes = reinterpret_cast<const guchar *>(contents);
  if (length >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) return true;
  return length >= 2 &&
         ((bytes[0] == 0xFF && bytes[1] == 0xFE) || (bytes[0] == 0xFE && bytes[1] == 0xFF));
}

// A name as expat reports it, "uri SEP local [SEP prefix]", split up.
struct Name {
  const gchar *uri = nullptr;
  gsize uri_length = 0;
  const gchar *local = nullptr;
  gsize local_length = 0;
  const gchar *prefix = nullptr;  // NUL-terminated, when present
};

Name split_name(const XML_Char *name) {
  Name parts;
  const gchar *first = strchr(name, kSeparator);
  if (first == nullptr) {
    parts.local = name;
    parts.local_length = strlen(name);
    return parts;
  }
  parts.uri = name;
  parts.uri_length = static_cast<gsize>(first - name);
  parts.local = first + 1;
  const gchar *second = strchr(parts.local, kSeparator);
  if (second == nullptr) {
    parts.local_length = strlen(parts.local);
  } else {
    parts.local_length = static_cast<gsize>(second - parts.local);
    parts.prefix = second + 1;
  }
  return parts;
}

// Links |cell| at the end of a list whose last cell is |last|.
void link_after(GList **head, GList *last, GList *cell) {
  cell->prev = last;
  if (last == nullptr) {
    *head = cell;
  } else {
    last->next = cell;
  }
}

void add_attributes(Builder *builder, XmlNode *node, const XML_Char **attributes) {
  Arena &arena = builder->document->arena;
  GList *last = nullptr;
  const bool positions = builder->document->positions;
  for (const XML_Char **a = attributes; a[0] != nullptr; a += 2) {
    // The cell and the attribute in one record; the URI only with positions.
    const gsize size = positions ? sizeof(PlacedAttribute) : offsetof(PlacedAttribute, uri);
    auto *placed = static_cast<PlacedAttribute *>(arena.alloc(size));
    XmlAttribute *attribute = &placed->attribute;
    Name attribute_parts = split_name(a[0]);
    if (positions && attribute_parts.uri != nullptr)
      placed->uri = builder->names.get({attribute_parts.uri, attribute_parts.uri_length});
    const std::string_view local(attribute_parts.local, attribute_parts.local_length);
    // An attribute keeps its name as written: "xml:lang" stays "xml:lang".
    if (attribute_parts.prefix != nullptr) {
      std::string &written = builder->written;
      written.assign(attribute_parts.prefix);
      written += ':';
      written += local;
      attribute->name = builder->names.get(written);
    } else {
      attribute->name = builder->names.get(local);
    }
    attribute->value = arena.strdup(a[1]);
    placed->cell.data = attribute;
    link_after(&node->attributes, last, &placed->cell);
    last = &placed->cell;
  }
}

void on_start(void *data, const XML_Char *name, const XML_Char **attributes) {
  auto *builder = static_cast<Builder *>(data);
  Document *document = builder->document;
  const gsize depth = builder->open.size();
  XmlNode *node = nullptr;
  if (!builder->has_root) {
    builder->has_root = true;
    node = &document->root.node;
    if (document->positions) document->root.position = position_here(builder);
  } else {
    // Only a tree with positions pays for them.
    const gsize size = document->positions
                           ? sizeof(PlacedNode)
                           : offsetof(PlacedNode, element) + offsetof(PositionedNode, position);
    auto *placed = static_cast<PlacedNode *>(document->arena.alloc(size));
    if (document->positions) placed->element.position = position_here(builder);
    node = &placed->element.node;
    placed->cell.data = node;
    XmlNode *parent = builder->open.back();
    link_after(&parent->children, builder->last.back(), &placed->cell);
    builder->last.back() = &placed->cell;
  }
  for (const gsize comment : builder->awaiting) document->comments[comment].before = node;
  builder->awaiting.clear();
  Name parts = split_name(name);
  node->name = builder->names.get({parts.local, parts.local_length});
  if (parts.uri != nullptr) node->qualifier = builder->names.get({parts.uri, parts.uri_length});
  add_attributes(builder, node, attributes);

  builder->open.push_back(node);
  builder->last.push_back(nullptr);
  if (builder->texts.size() <= depth) builder->texts.emplace_back();
  builder->texts[depth].clear();
  if (document->positions) {
    if (builder->protected_space.size() <= depth) builder->protected_space.emplace_back();
    builder->protected_space[depth] = ProtectedSpace();
  }
}

void on_end(void *data, const XML_Char * /*name*/) {
  auto *builder = static_cast<Builder *>(data);
  const gsize depth = builder->open.size() - 1;
  XmlNode *node = builder->open.back();
  builder->open.pop_back();
  builder->last.pop_back();
  builder->awaiting.clear();

  std::string &text = builder->texts[depth];
  gsize start = 0;
  gsize end = text.size();
  while (start < end && is_xml_space(text[start])) ++start;
  while (end > start && is_xml_space(text[end - 1])) --end;
  if (builder->document->positions) {
    const ProtectedSpace &space = builder->protected_space[depth];
    if (space.dropped || space.end > end) builder->document->trimmed_protected_space.insert(node);
  }
  if (start == end) return;
  if (end - start < kKeepBody) {
    node->body = builder->document->arena.strndup(text.data() + start, end - start);
    return;
  }
  // A large body keeps its buffer: it is never copied.
  text.erase(end);
  text.erase(0, start);
  node->body = builder->document->arena.keep(std::move(text));
  text = std::string();
}

// |at| moved past |text| (UTF-8): a line ends at LF, at CR, and at CR LF
// once; a column is a character.
XmlPosition advance(XmlPosition at, const char *text, gsize length) {
  char previous = '\0';
  for (gsize i = 0; i < length; ++i) {
    const char c = text[i];
    if (c == '\n' && previous == '\r') {
    } else if (c == '\n' || c == '\r') {
      at = {at.line + 1, 1};
    } else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
      ++at.column;
    }
    previous = c;
  }
  return at;
}

// Whether the character data being reported is protected from trimming in
// the file's eyes: inside CDATA, or a character reference. A reference is
// reported on its own, and its text in the file starts with '&', which text
// cannot hold as such: one byte, or in UTF-16 one unit.
bool is_protected(const Builder *builder, const XML_Char *text) {
  if (builder->in_cdata) return true;
  // Text the parser hands out of the file's own bytes is no reference, which
  // it hands from a buffer of its own; a quick answer for most text.
  const auto address = reinterpret_cast<std::uintptr_t>(text);
  const auto start = reinterpret_cast<std::uintptr_t>(builder->contents);
  if (address >= start && address - start < builder->length) return false;
  const gint64 at = current_byte_index(builder->parser);
  if (at < 0 || static_cast<gsize>(at) + 1 >= builder->length) return false;
  const gchar *raw = builder->contents + at;
  switch (builder->units) {
    case TextUnits::kUtf16LittleEndian: return raw[0] == '&' && raw[1] == '\0';
    case TextUnits::kUtf16BigEndian: return raw[0] == '\0' && raw[1] == '&';
    case TextUnits::kBytes: break;
  }
  return raw[0] == '&';
}

// Notes the protected white space of |text|, about to be appended to |body|
// after |skipped| leading white space characters were dropped.
void note_protected_space(Builder *builder, const std::string &body, const XML_Char *text,
                          int length, int skipped) {
  if (!is_protected(builder, text)) return;
  ProtectedSpace &space = builder->protected_space[builder->open.size() - 1];
  if (skipped > 0) space.dropped = true;
  for (int i = length - 1; i >= 0; --i) {
    if (is_xml_space(text[i])) {
      space.end = body.size() + static_cast<gsize>(i) + 1;
      return;
    }
  }
}

// Text between a comment and the next element: the comment stands before none.
void note_text_after_comments(Builder *builder, const XML_Char *text, int length) {
  for (int i = 0; i < length; ++i) {
    if (!is_xml_space(text[i])) {
      builder->awaiting.clear();
      return;
    }
  }
}

void on_text(void *data, const XML_Char *text, int length) {
  auto *builder = static_cast<Builder *>(data);
  if (!builder->awaiting.empty()) note_text_after_comments(builder, text, length);
  const gsize open = builder->open.size();
  if (open == 0) return;
  std::string &body = builder->texts[open - 1];
  // Leading white space is trimmed when the element ends, so it need not be
  // kept: this drops the indentation between child elements.
  int skipped = 0;
  if (body.empty()) {
    while (length > 0 && is_xml_space(*text)) {
      ++text;
      --length;
      ++skipped;
    }
    // White space between elements, most of the calls: nothing to keep.
    if (length == 0 && !builder->document->positions) return;
  }
  if (builder->document->positions) note_protected_space(builder, body, text, length, skipped);
  body.append(text, static_cast<gsize>(length));
}

void on_comment(void *data, const XML_Char *text) {
  auto *builder = static_cast<Builder *>(data);
  Document *document = builder->document;
  const XmlPosition at = position_here(builder);
  document->comments.push_back({document->arena.strdup(text), at, nullptr});
  builder->awaiting.push_back(document->comments.size() - 1);
  // A comment is markup no other handler takes, for where an entity
  // declaration after it begins.
  const XmlPosition inside = advance(at, "<!--", 4);
  builder->after_default = advance(advance(inside, text, strlen(text)), "-->", 3);
}

void on_cdata_start(void *data) {
  static_cast<Builder *>(data)->in_cdata = true;
}

void on_cdata_end(void *data) {
  static_cast<Builder *>(data)->in_cdata = false;
}

// Markup no other handler takes, with positions: where it ends. The parser
// reports an entity declaration at its end and hands none of its parts to
// this handler, so the declaration begins where the last markup before it
// ended.
void on_default(void *data, const XML_Char *text, int length) {
  auto *builder = static_cast<Builder *>(data);
  builder->after_default = advance(position_here(builder), text, static_cast<gsize>(length));
}

// An XML declaration naming another encoding than UTF-8 also leaves the
// positions to the parser.
void on_xml_declaration(void *data, const XML_Char *, const XML_Char *encoding, int) {
  auto *builder = static_cast<Builder *>(data);
  if (encoding == nullptr) return;
  builder->document->encoding.declared = builder->document->arena.strdup(encoding);
  if (g_ascii_strcasecmp(encoding, "UTF-8") != 0) builder->utf8 = false;
}

void refuse(Builder *builder, const char *reason) {
  if (builder->refusal != nullptr) return;
  builder->refusal = reason;
  builder->refused_at = position_here(builder);
  XML_StopParser(builder->parser, XML_FALSE);
}

// Any entity declaration is refused: internal ones are what expansion attacks
// are made of, external ones would read outside the file.
void on_entity_declaration(void *data, const XML_Char *, int, const XML_Char *, int,
                           const XML_Char *, const XML_Char *, const XML_Char *, const XML_Char *) {
  auto *builder = static_cast<Builder *>(data);
  refuse(builder, "entity declarations are not accepted");
  if (builder->after_default.line != 0) builder->refused_at = builder->after_default;
}

// A reference the parser could not resolve (possible once a DTD is named).
void on_skipped_entity(void *data, const XML_Char *, int) {
  refuse(static_cast<Builder *>(data), "reference to an entity that is not declared in the file");
}

void set_error(XmlLoadError *error, std::string reason, XmlPosition position = {}) {
  if (error == nullptr) return;
  error->reason = std::move(reason);
  error->position = position;
}

// Reads the regular file |fd| whole into |parser|'s buffer, not yet parsed;
// its text and length come back. What is read is what was checked.
char *read_into_parser(int fd, XML_Parser parser, gsize *length, XmlLoadError *error) {
  struct stat info = {};
  if (fstat(fd, &info) != 0) {
    set_error(error, g_strerror(errno));
    return nullptr;
  }
  if (!S_ISREG(info.st_mode)) {
    set_error(error, "not a regular file");
    return nullptr;
  }
  if (info.st_size >= INT_MAX) {
    set_error(error, "file too large");
    return nullptr;
  }
  // Room for one byte more than fstat said, to see the end in the same read.
  gsize room = static_cast<gsize>(info.st_size) + 1;
  gsize used = 0;
  auto *buffer = static_cast<char *>(XML_GetBuffer(parser, static_cast<int>(room)));
  for (;;) {
    if (buffer == nullptr) {
      set_error(error, "out of memory");
      return nullptr;
    }
    if (used == room) {
      // The file grew meanwhile: it is read whole all the same. A new buffer
      // keeps only what was parsed, so what was read moves over by hand.
      if (room >= INT_MAX - 65536) {
        set_error(error, "file too large");
        return nullptr;
      }
      std::string read_so_far(buffer, used);
      room += 65536;
      buffer = static_cast<char *>(XML_GetBuffer(parser, static_cast<int>(room)));
      if (buffer != nullptr) memcpy(buffer, read_so_far.data(), used);
      continue;
    }
    ssize_t n = read(fd, buffer + used, room - used);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      set_error(error, g_strerror(errno));
      return nullptr;
    }
    if (n == 0) break;
    used += static_cast<gsize>(n);
  }
  *length = used;
  return buffer;
}

// Whether a UTF-16 document holds a surrogate without its partner: no
// character at all, so the document is not well-formed. The check is our own,
// so that the refusal does not depend on how a given version of the XML
// parser decodes such a unit. The encoding is told from the first two bytes
// as the parser tells it: a byte-order mark, or a zero byte where an ASCII
// character of the prolog stands. |at| receives the unit's line and column,
// counted as the parser counts them.
bool has_unpaired_surrogate(const gchar *contents, gsize length, XmlPosition *at) {
  if (length < 2) return false;
  const auto *bytes = reinterpret_cast<const guchar *>(contents);
  bool big_endian = false;
  gsize start = 0;
  if (bytes[0] == 0xFE && bytes[1] == 0xFF) {
    big_endian = true;
    start = 2;
  } else if (bytes[0] == 0xFF && bytes[1] == 0xFE) {
    start = 2;
  } else if (bytes[0] == 0) {
    big_endian = true;
  } else if (bytes[1] != 0) {
    return false;  // not UTF-16
  }
  bool expect_low = false;
  XmlPosition position{1, 1};
  XmlPosition high_at;  // where the high surrogate waiting for its partner stands
  guint previous = 0;
  for (gsize i = start; i + 1 < length; i += 2) {
    const guint unit = big_endian ? (bytes[i] << 8 | bytes[i + 1]) : (bytes[i + 1] << 8 | bytes[i]);
    const bool high = unit >= 0xD800 && unit <= 0xDBFF;
    const bool low = unit >= 0xDC00 && unit <= 0xDFFF;
    if (expect_low != low) {
      *at = expect_low ? high_at : position;
      return true;
    }
    expect_low = high;
    if (high) high_at = position;
    // A line ends at LF, at CR, and at CR LF once; a pair is one character.
    if (unit == '\n' && previous == '\r') {
    } else if (unit == '\n' || unit == '\r') {
      position = {position.line + 1, 1};
    } else if (!low) {
      ++position.column;
    }
    previous = unit;
  }
  if (expect_low) *at = high_at;
  return expect_low;
}

// Parses the |length| bytes read into the parser's buffer into |builder|'s
// document; false, with |error| set, when the text is not a document we
// accept.
bool parse(Builder *builder, gsize length, XmlLoadError *error) {
  XML_Parser parser = builder->parser;
  // One call over the whole file: expat re-scans a token that spans feeds.
  const bool parsed = XML_ParseBuffer(parser, static_cast<int>(length), XML_TRUE) == XML_STATUS_OK;
  if (builder->refusal != nullptr) {
    set_error(error, builder->refusal, builder->refused_at);
    return false;
  }
  if (!parsed) {
    if (error != nullptr) {
      set_error(error, XML_ErrorString(XML_GetErrorCode(parser)),
                current_position(parser, builder->byte_order_mark));
    }
    return false;
  }
  if (!builder->has_root)
    set_error(error, "no element found", current_position(parser, builder->byte_order_mark));
  return builder->has_root;
}

// expat draws a salt for its hash tables from the kernel for every parser.
// One salt drawn for the process keeps hash flooding out as well, and spares
// a system call per file; 0, where none can be drawn, lets expat draw its own.
// expat 2.8 deprecates the salt of an unsigned long for one of 16 bytes.
#if XML_MAJOR_VERSION > 2 || (XML_MAJOR_VERSION == 2 && XML_MINOR_VERSION >= 8)
struct HashSalt {
  std::uint8_t bytes[16] = {};
  bool drawn = false;
};

void set_hash_salt(XML_Parser parser) {
  static const HashSalt salt = [] {
    HashSalt drawn;
    drawn.drawn = getrandom(drawn.bytes, sizeof drawn.bytes, GRND_NONBLOCK) ==
                  static_cast<ssize_t>(sizeof drawn.bytes);
    return drawn;
  }();
  if (salt.drawn) XML_SetHashSalt16Bytes(parser, salt.bytes);
}
#else
void set_hash_salt(XML_Parser parser) {
  static const unsigned long salt = [] {
    unsigned long drawn = 0;
    if (getrandom(&drawn, sizeof drawn, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof drawn))
      drawn = 0;
    return drawn;
  }();
  XML_SetHashSalt(parser, salt);
}
#endif

// The parser of the last small file, kept for the next one on the same
// thread: resetting a parser costs far less than creating and freeing one,
// which for a small file costs as much as a good part of its parse.
class ParserCache {
 public:
  ParserCache() = default;
  ~ParserCache() {
    if (kept_ != nullptr) XML_ParserFree(kept_);
  }
  ParserCache(const ParserCache &) = delete;
  ParserCache &operator=(const ParserCache &) = delete;

  XML_Parser take() {
    XML_Parser parser = kept_;
    kept_ = nullptr;
    if (parser != nullptr && XML_ParserReset(parser, nullptr) == XML_TRUE) return parser;
    if (parser != nullptr) XML_ParserFree(parser);
    return XML_ParserCreateNS(nullptr, kSeparator);
  }

  // Keeps |parser|, which has read |length| bytes, unless its buffer is
  // large: the text of a large file goes as soon as it is parsed.
  void give_back(XML_Parser parser, gsize length) {
    if (kept_ == nullptr && length <= kKeepUpTo) {
      kept_ = parser;
    } else {
      XML_ParserFree(parser);
    }
  }

 private:
  static constexpr gsize kKeepUpTo = gsize{64} * 1024;
  XML_Parser kept_ = nullptr;
};

thread_local ParserCache parser_cache;

// A parser set up for |builder| (a reset one forgets all settings), given
// back to the cache when it goes.
class Parser {
 public:
  explicit Parser(Builder *builder) : parser_(parser_cache.take()) {
    if (parser_ == nullptr) return;
    set_hash_salt(parser_);
    XML_SetReturnNSTriplet(parser_, XML_TRUE);
    XML_SetUserData(parser_, builder);
    XML_SetElementHandler(parser_, on_start, on_end);
    XML_SetCharacterDataHandler(parser_, on_text);
    XML_SetEntityDeclHandler(parser_, on_entity_declaration);
    XML_SetSkippedEntityHandler(parser_, on_skipped_entity);
    XML_SetParamEntityParsing(parser_, XML_PARAM_ENTITY_PARSING_NEVER);
    if (builder->document->positions) {
      XML_SetCdataSectionHandler(parser_, on_cdata_start, on_cdata_end);
      XML_SetCommentHandler(parser_, on_comment);
      XML_SetXmlDeclHandler(parser_, on_xml_declaration);
      XML_SetDefaultHandlerExpand(parser_, on_default);
    }
  }
  ~Parser() {
    if (parser_ != nullptr) parser_cache.give_back(parser_, length_);
  }
  Parser(const Parser &) = delete;
  Parser &operator=(const Parser &) = delete;

  XML_Parser get() const { return parser_; }
  // How much text it holds, which decides whether it is kept.
  void set_length(gsize length) { length_ = length; }

 private:
  XML_Parser parser_;
  gsize length_ = G_MAXSIZE;
};

}  // namespace

XmlNode *xml_tree_load(const gchar *path, XmlPositions positions, XmlLoadError *error) {
  if (path == nullptr) return nullptr;
  // Opening never blocks: a FIFO is refused, not waited on.
  UniqueFd fd(open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (fd.get() < 0) {
    set_error(error, g_strerror(errno));
    return nullptr;
  }
  // Freed by xml_tree_free, which runs the destructor and g_free.
  void *memory = g_malloc0(sizeof(Document));
  auto *document = new (memory) Document();
  document->positions = positions == XmlPositions::kRecord;
  XmlNode *root = &document->root.node;
  Builder builder(document);
  // The parser and the file's text in its buffer go when this returns, or
  // wait for the next file when both are small.
  Parser parser(&builder);
  if (parser.get() == nullptr) {
    set_error(error, "out of memory");
    xml_tree_free(root);
    return nullptr;
  }
  builder.parser = parser.get();
  gsize length = 0;
  const char *contents = read_into_parser(fd.get(), parser.get(), &length, error);
  if (contents == nullptr) {
    xml_tree_free(root);
    return nullptr;
  }
  parser.set_length(length);
  fd.reset();
  XmlPosition surrogate_at;
  if (has_unpaired_surrogate(contents, length, &surrogate_at)) {
    set_error(error, "UTF-16 surrogate without its partner", surrogate_at);
    xml_tree_free(root);
    return nullptr;
  }
  builder.byte_order_mark = starts_with_byte_order_mark(contents, length);
  builder.contents = contents;
  builder.length = length;
  builder.units = text_units(contents, length);
  builder.utf8 = document->positions && may_be_utf8_with_line_feeds(contents, length);
  document->encoding.utf8_byte_order_mark = length >= 3 && memcmp(contents, "\xEF\xBB\xBF", 3) == 0;
  // Elements still open when it stops are linked into the tree, which owns them.
  if (!parse(&builder, length, error)) {
    xml_tree_free(root);
    return nullptr;
  }
  return root;
}

void xml_tree_free(XmlNode *root) {
  if (root == nullptr) return;
  // |root| is the node xml_tree_load returned: it heads its document.
  auto *document = reinterpret_cast<Document *>(root);
  document->~Document();
  g_free(document);
}

bool xml_tree_has_positions(const XmlNode *root) {
  return reinterpret_cast<const Document *>(root)->positions;
}

XmlPosition xml_node_position(const XmlNode *node) {
  // The root heads its document and every other node its record; in a tree
  // with positions the position follows the node in both.
  return reinterpret_cast<const PositionedNode *>(node)->position;
}

const gchar *xml_attribute_namespace(const XmlAttribute *attribute) {
  const auto *placed = reinterpret_cast<const PlacedAttribute *>(
      reinterpret_cast<const char *>(attribute) - offsetof(PlacedAttribute, attribute));
  return placed->uri;
}

bool xml_tree_trimmed_protected_space(const XmlNode *root, const XmlNode *node) {
  const auto &trimmed = reinterpret_cast<const Document *>(root)->trimmed_protected_space;
  return !trimmed.empty() && trimmed.contains(node);  // mostly empty: no hash then
}

XmlEncodingFacts xml_tree_encoding(const XmlNode *root) {
  return reinterpret_cast<const Document *>(root)->encoding;
}

std::span<const XmlComment> xml_tree_comments(const XmlNode *root) {
  return reinterpret_cast<const Document *>(root)->comments;
}
