// The tree loader on expat.
//
// Files come from third-party packages, so loading is strict and bounded: the
// text is parsed whole in one call, any entity declaration or reference to an
// entity the parser cannot resolve makes the file fail to load, nothing
// outside the file is ever read, and neither building nor freeing the tree
// recurses, so nesting depth costs heap, never stack.
//
// A tree lives in one arena: freeing the root releases the whole tree at
// once, without a walk or a free per string. The tree is kept small, whatever
// the file's shape: each element is one record, the list cell that links it
// into its parent's children with the node after it, and after that the room
// an observer asked for, if any; an element or attribute name is stored once
// per document, however often it occurs. A file is read straight into the
// parser's own buffer, which goes as soon as the text is parsed.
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
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "common/unique_fd.h"
#include "xml/arena.h"
#include "xml/xml_observer.h"

namespace {

// Separates namespace URI, local name and prefix in the names expat reports.
// A control character that XML 1.0 allows nowhere, not even as a reference.
constexpr char kSeparator = '\x1F';

struct Document {
  Arena arena;
};

// An element: the list cell that holds it in its parent's children (for the
// root, whose cell links nothing, the cell's data is its document), the node,
// then the observer's room.
struct ElementRecord {
  GList cell;
  XmlNode node;
};
static_assert(sizeof(XmlNode) % alignof(void *) == 0, "the room after a node is aligned");

ElementRecord *record_of(const XmlNode *node) {
  return reinterpret_cast<ElementRecord *>(reinterpret_cast<char *>(const_cast<XmlNode *>(node)) -
                                           offsetof(ElementRecord, node));
}

// An attribute: the list cell that holds it, and the attribute.
struct AttributeRecord {
  GList cell;
  XmlAttribute attribute;
};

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

// How the text is made of units, as the parser tells it from its first bytes.
enum class TextUnits : std::uint8_t { kBytes, kUtf16LittleEndian, kUtf16BigEndian };

TextUnits text_units(const gchar *contents, gsize length) {
  if (length < 2) return TextUnits::kBytes;
  const auto *bytes = reinterpret_cast<const guchar *>(contents);
  if ((bytes[0] == 0xFE && bytes[1] == 0xFF) || bytes[0] == 0) return TextUnits::kUtf16BigEndian;
  if ((bytes[0] == 0xFF && bytes[1] == 0xFE) || bytes[1] == 0) return TextUnits::kUtf16LittleEndian;
  return TextUnits::kBytes;
}

struct Builder {
  Builder(Document *d, XmlObserver *o) : document(d), names(&d->arena), observer(o) {
    open.reserve(8);
    last.reserve(8);
    texts.reserve(8);
    if (observer != nullptr)
      room = (observer->element_room() + alignof(void *) - 1) & ~(alignof(void *) - 1);
  }
  XML_Parser parser = nullptr;  // borrowed: to stop it from a handler
  Document *document;
  NameTable names;
  XmlObserver *observer;
  gsize room = 0;  // bytes after each node for the observer
  XmlNode *root = nullptr;
  std::vector<XmlNode *> open;     // the elements not yet ended, innermost last
  std::vector<GList *> last;       // the last child cell of open[i], or NULL
  std::vector<std::string> texts;  // the character data of open[i]; kept for reuse
  std::string written;             // an attribute's name being put together; kept for reuse
  const char *refusal = nullptr;   // why a construct we do not accept was refused
  XmlPosition refused_at;
  // The text parsed, and the encoding its declaration names, for the
  // position of a construct that is refused.
  const gchar *contents = nullptr;
  gsize length = 0;
  std::string declared_encoding;
  TextUnits units = TextUnits::kBytes;
  bool in_cdata = false;
  // Where the last markup that no other handler took ended, as a byte
  // offset, or none yet.
  std::optional<gsize> after_default;
  std::vector<const gchar *> uris;  // an element's attributes' URIs; kept for reuse
};

// Bodies this long keep their buffer instead of being copied.
constexpr gsize kKeepBody = 4096;

bool is_xml_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// expat 2.9 deprecates the position calls of XML_Size, XML_Index and int for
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
gint64 current_byte_count(XML_Parser parser) {
  return static_cast<gint64>(XML_GetCurrentByteCount64(parser));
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
gint64 current_byte_count(XML_Parser parser) {
  return XML_GetCurrentByteCount(parser);
}
#endif

bool starts_with_byte_order_mark(const gchar *contents, gsize length) {
  const auto *bytes = reinterpret_cast<const guchar *>(contents);
  if (length >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) return true;
  return length >= 2 &&
         ((bytes[0] == 0xFF && bytes[1] == 0xFE) || (bytes[0] == 0xFE && bytes[1] == 0xFF));
}

// Where the parser stopped on an error, as it counts it: lines from 1,
// columns from 0, and a byte order mark as a column of the first line, which
// no editor shows.
XmlPosition parser_position(const Builder *builder) {
  XmlPosition position{static_cast<guint32>(current_line(builder->parser)),
                       static_cast<guint32>(current_column(builder->parser)) + 1};
  if (starts_with_byte_order_mark(builder->contents, builder->length) && position.line == 1 &&
      position.column > 1)
    position.column -= 1;
  return position;
}

// Where what the parser reports now begins, and where it ends, as byte
// offsets into the text.
gsize event_start(const Builder *builder) {
  const gint64 at = current_byte_index(builder->parser);
  return at < 0 ? 0 : static_cast<gsize>(at);
}
gsize event_end(const Builder *builder) {
  return event_start(builder) + static_cast<gsize>(current_byte_count(builder->parser));
}

// The position of byte |offset| of the text, counted as the parser counts.
XmlPosition position_of(const Builder *builder, gsize offset) {
  TextPositions positions({builder->contents, builder->length});
  positions.set_encoding(builder->declared_encoding.c_str());
  return positions.at(offset);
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
  for (const XML_Char **a = attributes; a[0] != nullptr; a += 2) {
    auto *record = static_cast<AttributeRecord *>(arena.alloc(sizeof(AttributeRecord)));
    XmlAttribute *attribute = &record->attribute;
    Name attribute_parts = split_name(a[0]);
    if (builder->observer != nullptr) {
      builder->uris.push_back(
          attribute_parts.uri == nullptr
              ? nullptr
              : builder->names.get({attribute_parts.uri, attribute_parts.uri_length}));
    }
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
    record->cell.data = attribute;
    link_after(&node->attributes, last, &record->cell);
    last = &record->cell;
  }
}

void on_start(void *data, const XML_Char *name, const XML_Char **attributes) {
  auto *builder = static_cast<Builder *>(data);
  const gsize depth = builder->open.size();
  auto *record = static_cast<ElementRecord *>(
      builder->document->arena.alloc(sizeof(ElementRecord) + builder->room));
  XmlNode *node = &record->node;
  if (builder->root == nullptr) {
    builder->root = node;
    record->cell.data = builder->document;
  } else {
    record->cell.data = node;
    XmlNode *parent = builder->open.back();
    link_after(&parent->children, builder->last.back(), &record->cell);
    builder->last.back() = &record->cell;
  }
  Name parts = split_name(name);
  node->name = builder->names.get({parts.local, parts.local_length});
  if (parts.uri != nullptr) node->qualifier = builder->names.get({parts.uri, parts.uri_length});
  builder->uris.clear();
  add_attributes(builder, node, attributes);

  builder->open.push_back(node);
  builder->last.push_back(nullptr);
  if (builder->texts.size() <= depth) builder->texts.emplace_back();
  builder->texts[depth].clear();
  if (builder->observer != nullptr) {
    builder->observer->element_start(node, event_start(builder), event_end(builder), builder->uris);
  }
}

void on_end(void *data, const XML_Char * /*name*/) {
  auto *builder = static_cast<Builder *>(data);
  const gsize depth = builder->open.size() - 1;
  XmlNode *node = builder->open.back();
  builder->open.pop_back();
  builder->last.pop_back();

  std::string &text = builder->texts[depth];
  gsize start = 0;
  gsize end = text.size();
  while (start < end && is_xml_space(text[start])) ++start;
  while (end > start && is_xml_space(text[end - 1])) --end;
  if (start == end) {
  } else if (end - start < kKeepBody) {
    node->body = builder->document->arena.strndup(text.data() + start, end - start);
  } else {
    // A large body keeps its buffer: it is never copied.
    text.erase(end);
    text.erase(0, start);
    node->body = builder->document->arena.keep(std::move(text));
    text = std::string();
  }
  if (builder->observer != nullptr) {
    builder->observer->element_end(node, event_start(builder), event_end(builder));
  }
}

// How the character data being reported is written: inside CDATA, as a
// reference, or as it is. A reference is reported on its own, and its text
// in the file starts with '&', which text cannot hold as such: one byte, or
// in UTF-16 one unit.
XmlTextKind text_kind(const Builder *builder, const XML_Char *text) {
  if (builder->in_cdata) return XmlTextKind::kCdata;
  // Text the parser hands out of the file's own bytes is no reference, which
  // it hands from a buffer of its own; a quick answer for most text.
  const auto address = reinterpret_cast<std::uintptr_t>(text);
  const auto start = reinterpret_cast<std::uintptr_t>(builder->contents);
  if (address >= start && address - start < builder->length) return XmlTextKind::kPlain;
  const gint64 at = current_byte_index(builder->parser);
  if (at < 0 || static_cast<gsize>(at) + 1 >= builder->length) return XmlTextKind::kPlain;
  const gchar *raw = builder->contents + at;
  bool reference = raw[0] == '&';
  switch (builder->units) {
    case TextUnits::kUtf16LittleEndian: reference = raw[0] == '&' && raw[1] == '\0'; break;
    case TextUnits::kUtf16BigEndian: reference = raw[0] == '\0' && raw[1] == '&'; break;
    case TextUnits::kBytes: break;
  }
  return reference ? XmlTextKind::kReference : XmlTextKind::kPlain;
}

void on_text(void *data, const XML_Char *text, int length) {
  auto *builder = static_cast<Builder *>(data);
  const gsize open = builder->open.size();
  if (open == 0) return;
  std::string &body = builder->texts[open - 1];
  XmlObserver *observer = builder->observer;
  const XmlTextKind kind = observer != nullptr ? text_kind(builder, text) : XmlTextKind::kPlain;
  // What the file protects is told whole, white space and all.
  if (kind != XmlTextKind::kPlain) {
    observer->text(builder->open.back(), {text, static_cast<gsize>(length)}, kind, body.size());
  }
  // Leading white space is trimmed when the element ends, so it need not be
  // kept: this drops the indentation between child elements.
  if (body.empty()) {
    while (length > 0 && is_xml_space(*text)) {
      ++text;
      --length;
    }
    // White space between elements, most of the calls: nothing to keep.
    if (length == 0) return;
  }
  if (observer != nullptr && kind == XmlTextKind::kPlain) {
    observer->text(builder->open.back(), {text, static_cast<gsize>(length)}, kind, body.size());
  }
  body.append(text, static_cast<gsize>(length));
}

void on_comment(void *data, const XML_Char *text) {
  auto *builder = static_cast<Builder *>(data);
  if (builder->observer != nullptr) builder->observer->comment(text, event_start(builder));
  // A comment is markup no other handler takes, for where an entity
  // declaration after it begins.
  builder->after_default = event_end(builder);
}

void on_cdata_start(void *data) {
  static_cast<Builder *>(data)->in_cdata = true;
}

void on_cdata_end(void *data) {
  static_cast<Builder *>(data)->in_cdata = false;
}

// Markup no other handler takes: where it ends. The parser reports an entity
// declaration at its end and hands none of its parts to this handler, so the
// declaration begins where the last markup before it ended.
void on_default(void *data, const XML_Char *, int) {
  auto *builder = static_cast<Builder *>(data);
  builder->after_default = event_end(builder);
}

// The encoding decides how positions are counted after the declaration.
void on_xml_declaration(void *data, const XML_Char *, const XML_Char *encoding, int) {
  auto *builder = static_cast<Builder *>(data);
  if (encoding != nullptr) builder->declared_encoding = encoding;
  if (builder->observer != nullptr) builder->observer->xml_declaration(encoding);
}

// Refuses what the parser reports now, placed at byte |offset| of the text.
void refuse(Builder *builder, const char *reason, gsize offset) {
  if (builder->refusal != nullptr) return;
  builder->refusal = reason;
  builder->refused_at = position_of(builder, offset);
  XML_StopParser(builder->parser, XML_FALSE);
}

// Any entity declaration is refused: internal ones are what expansion attacks
// are made of, external ones would read outside the file.
void on_entity_declaration(void *data, const XML_Char *, int, const XML_Char *, int,
                           const XML_Char *, const XML_Char *, const XML_Char *, const XML_Char *) {
  auto *builder = static_cast<Builder *>(data);
  refuse(builder, "entity declarations are not accepted",
         builder->after_default.value_or(event_start(builder)));
}

// A reference the parser could not resolve (possible once a DTD is named).
void on_skipped_entity(void *data, const XML_Char *, int) {
  auto *builder = static_cast<Builder *>(data);
  refuse(builder, "reference to an entity that is not declared in the file", event_start(builder));
}

void set_error(XmlLoadError *error, std::string reason, XmlPosition position = {}) {
  if (error == nullptr) return;
  error->reason = std::move(reason);
  error->position = position;
}

// Texts this long or longer are refused: the parser counts in ints.
bool too_large(gsize length, XmlLoadError *error) {
  if (length < INT_MAX) return false;
  set_error(error, "file too large");
  return true;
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
  if (too_large(static_cast<gsize>(info.st_size), error)) return nullptr;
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
      set_error(error, XML_ErrorString(XML_GetErrorCode(parser)), parser_position(builder));
    }
    return false;
  }
  if (builder->root == nullptr) set_error(error, "no element found", parser_position(builder));
  return builder->root != nullptr;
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
// back to the cache when it goes. A caller that wants to know why a file
// failed gets the handlers that place an entity declaration; an observer, the
// handlers of what it is told.
class Parser {
 public:
  Parser(Builder *builder, bool reasons) : parser_(parser_cache.take()) {
    if (parser_ == nullptr) return;
    set_hash_salt(parser_);
    XML_SetReturnNSTriplet(parser_, XML_TRUE);
    XML_SetUserData(parser_, builder);
    XML_SetElementHandler(parser_, on_start, on_end);
    XML_SetCharacterDataHandler(parser_, on_text);
    XML_SetEntityDeclHandler(parser_, on_entity_declaration);
    XML_SetSkippedEntityHandler(parser_, on_skipped_entity);
    XML_SetParamEntityParsing(parser_, XML_PARAM_ENTITY_PARSING_NEVER);
    if (reasons || builder->observer != nullptr) {
      XML_SetXmlDeclHandler(parser_, on_xml_declaration);
      XML_SetDefaultHandlerExpand(parser_, on_default);
    }
    if (builder->observer != nullptr) {
      XML_SetCdataSectionHandler(parser_, on_cdata_start, on_cdata_end);
      XML_SetCommentHandler(parser_, on_comment);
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

// Where the text to parse comes from: an open file, read into the parser's
// buffer, or bytes in memory, copied there.
struct Source {
  int fd = -1;
  std::string_view text;
};

XmlNode *load(const Source &source, XmlLoadError *error, XmlObserver *observer) {
  // Freed by xml_tree_free, which runs the destructor and g_free.
  void *memory = g_malloc0(sizeof(Document));
  auto *document = new (memory) Document();
  // Until the root exists the document is freed here.
  struct Owner {
    Document *document;
    ~Owner() {
      if (document != nullptr) {
        document->~Document();
        g_free(document);
      }
    }
  } owner{document};
  Builder builder(document, observer);
  // The parser and the text in its buffer go when this returns, or wait for
  // the next file when both are small.
  Parser parser(&builder, error != nullptr);
  if (parser.get() == nullptr) {
    set_error(error, "out of memory");
    return nullptr;
  }
  builder.parser = parser.get();
  gsize length = 0;
  const char *contents = nullptr;
  if (source.fd >= 0) {
    contents = read_into_parser(source.fd, parser.get(), &length, error);
  } else if (!too_large(source.text.size(), error)) {
    length = source.text.size();
    auto *buffer = static_cast<char *>(XML_GetBuffer(parser.get(), static_cast<int>(length)));
    if (buffer == nullptr) {
      set_error(error, "out of memory");
    } else {
      if (length > 0) memcpy(buffer, source.text.data(), length);
      contents = buffer;
    }
  }
  if (contents == nullptr) return nullptr;
  parser.set_length(length);
  XmlPosition surrogate_at;
  if (has_unpaired_surrogate(contents, length, &surrogate_at)) {
    set_error(error, "UTF-16 surrogate without its partner", surrogate_at);
    return nullptr;
  }
  builder.contents = contents;
  builder.length = length;
  builder.units = text_units(contents, length);
  if (observer != nullptr) observer->document_start({contents, length});
  // Elements still open when it stops are linked into the tree, which owns
  // them, and go with the document.
  if (!parse(&builder, length, error)) return nullptr;
  owner.document = nullptr;
  return builder.root;
}

}  // namespace

XmlNode *xml_tree_load(const gchar *path, XmlLoadError *error, XmlObserver *observer) {
  if (path == nullptr) return nullptr;
  // Opening never blocks: a FIFO is refused, not waited on.
  UniqueFd fd(open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (fd.get() < 0) {
    set_error(error, g_strerror(errno));
    return nullptr;
  }
  return load({fd.get(), {}}, error, observer);
}

XmlNode *xml_tree_load_text(std::string_view text, XmlLoadError *error, XmlObserver *observer) {
  return load({-1, text}, error, observer);
}

std::string xml_declared_encoding(std::string_view text) {
  // The declaration ends at its "?>", the text's first '>'.
  constexpr std::string_view kStart = "<?xml";
  const std::size_t end = text.find('>');
  if (!text.starts_with(kStart) || end == std::string_view::npos || end >= INT_MAX) return {};
  struct Declared {
    XML_Parser parser;
    std::string encoding;
  };
  // Read as UTF-8, whatever the declaration names.
  XML_Parser parser = XML_ParserCreate("UTF-8");
  if (parser == nullptr) return {};
  Declared declared{parser, {}};
  XML_SetUserData(parser, &declared);
  XML_SetXmlDeclHandler(parser, [](void *data, const XML_Char *, const XML_Char *encoding, int) {
    auto *found = static_cast<Declared *>(data);
    if (encoding != nullptr) found->encoding = encoding;
    XML_StopParser(found->parser, XML_FALSE);
  });
  (void)XML_Parse(parser, text.data(), static_cast<int>(end + 1), XML_FALSE);
  XML_ParserFree(parser);
  return declared.encoding;
}

void xml_tree_free(XmlNode *root) {
  if (root == nullptr) return;
  // The root's record holds its document where another element's holds its
  // list cell.
  auto *document = static_cast<Document *>(record_of(root)->cell.data);
  document->~Document();
  g_free(document);
}

void *xml_element_room(const XmlNode *node) {
  return reinterpret_cast<char *>(const_cast<XmlNode *>(node)) + sizeof(XmlNode);
}
