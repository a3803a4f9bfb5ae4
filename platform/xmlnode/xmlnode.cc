// The XML node library on expat.
//
// Files come from third-party packages, so loading is strict and bounded: the
// file is read whole and parsed in one call, any entity declaration or
// reference to an entity the parser cannot resolve makes the file fail to
// load, nothing outside the file is ever read, and neither building nor
// freeing the tree recurses, so nesting depth costs heap, never stack.
//
// A tree lives in one arena, which the root node heads: freeing the root
// releases the whole tree at once, without a walk or a free per string.
#include "xmlnode.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include <expat.h>

#include <new>
#include <string>
#include <utility>
#include <vector>

#include "arena.h"

namespace {

// Separates namespace URI, local name and prefix in the names expat reports.
// A control character that XML 1.0 allows nowhere, not even as a reference.
constexpr char kSeparator = '\x1F';

// The root node heads the document, so that xmlnode_free finds its arena.
struct Document {
  XmlNode root;
  Arena arena;
};
static_assert(offsetof(Document, root) == 0);

struct Builder {
  XML_Parser parser;
  Document *document = nullptr;
  bool has_root = false;
  GPtrArray *open = nullptr;       // XmlNode *, the elements not yet ended, innermost last
  std::vector<std::string> texts;  // the character data of open[i]; kept for reuse
  bool refused = false;            // the document used a construct we do not accept
};

// Bodies this long keep their buffer instead of being copied.
constexpr gsize kKeepBody = 4096;

bool is_xml_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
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

// Prepends |data| to |list| with a cell from the arena.
GList *prepend(Arena &arena, GList *list, gpointer data) {
  auto *cell = static_cast<GList *>(arena.alloc(sizeof(GList)));
  cell->data = data;
  cell->next = list;
  if (list != nullptr) list->prev = cell;
  return cell;
}

void on_start(void *data, const XML_Char *name, const XML_Char **attributes) {
  auto *builder = static_cast<Builder *>(data);
  Arena &arena = builder->document->arena;
  XmlNode *node = nullptr;
  if (!builder->has_root) {
    node = &builder->document->root;
    builder->has_root = true;
  } else {
    node = static_cast<XmlNode *>(arena.alloc(sizeof(XmlNode)));
  }
  Name parts = split_name(name);
  node->name = arena.strndup(parts.local, parts.local_length);
  if (parts.uri != nullptr) node->qualifier = arena.strndup(parts.uri, parts.uri_length);

  for (const XML_Char **a = attributes; a[0] != nullptr; a += 2) {
    auto *attribute = static_cast<XmlAttribute *>(arena.alloc(sizeof(XmlAttribute)));
    Name attribute_parts = split_name(a[0]);
    // An attribute keeps its name as written: "xml:lang" stays "xml:lang".
    if (attribute_parts.prefix != nullptr) {
      g_autofree gchar *written =
          g_strdup_printf("%s:%.*s", attribute_parts.prefix,
                          static_cast<int>(attribute_parts.local_length), attribute_parts.local);
      attribute->name = arena.strdup(written);
    } else {
      attribute->name = arena.strndup(attribute_parts.local, attribute_parts.local_length);
    }
    attribute->value = arena.strdup(a[1]);
    node->attributes = prepend(arena, node->attributes, attribute);
  }
  node->attributes = g_list_reverse(node->attributes);

  const guint depth = builder->open->len;
  if (depth > 0) {
    // Children are prepended and put in order when their parent ends.
    auto *parent = static_cast<XmlNode *>(g_ptr_array_index(builder->open, depth - 1));
    parent->children = prepend(arena, parent->children, node);
  }
  g_ptr_array_add(builder->open, node);
  if (builder->texts.size() <= depth) builder->texts.emplace_back();
  builder->texts[depth].clear();
}

void on_end(void *data, const XML_Char * /*name*/) {
  auto *builder = static_cast<Builder *>(data);
  const guint depth = builder->open->len - 1;
  auto *node = static_cast<XmlNode *>(g_ptr_array_steal_index_fast(builder->open, depth));
  node->children = g_list_reverse(node->children);

  std::string &text = builder->texts[depth];
  gsize start = 0;
  gsize end = text.size();
  while (start < end && is_xml_space(text[start])) ++start;
  while (end > start && is_xml_space(text[end - 1])) --end;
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

void on_text(void *data, const XML_Char *text, int length) {
  auto *builder = static_cast<Builder *>(data);
  const guint open = builder->open->len;
  if (open == 0) return;
  builder->texts[open - 1].append(text, static_cast<gsize>(length));
}

void refuse(Builder *builder) {
  builder->refused = true;
  XML_StopParser(builder->parser, XML_FALSE);
}

// Any entity declaration is refused: internal ones are what expansion attacks
// are made of, external ones would read outside the file.
void on_entity_declaration(void *data, const XML_Char *, int, const XML_Char *, int,
                           const XML_Char *, const XML_Char *, const XML_Char *, const XML_Char *) {
  refuse(static_cast<Builder *>(data));
}

// A reference the parser could not resolve (possible once a DTD is named).
void on_skipped_entity(void *data, const XML_Char *, int) {
  refuse(static_cast<Builder *>(data));
}

// Reads a regular file whole. Opening never blocks (a FIFO is refused, not
// waited on), and what is read is what was checked.
gchar *read_regular_file(const gchar *path, gsize *length) {
  int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return nullptr;
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size >= INT_MAX) {
    close(fd);
    return nullptr;
  }
  // Read straight into the buffer; a file that grows meanwhile is read whole.
  GString *contents = g_string_sized_new(static_cast<gsize>(info.st_size) + 1);
  for (;;) {
    if (contents->allocated_len - contents->len < 2) {
      // More than fstat said: grow the buffer, keep the length.
      const gsize read_so_far = contents->len;
      g_string_set_size(contents, read_so_far + 65536);
      g_string_truncate(contents, read_so_far);
    }
    gsize room = contents->allocated_len - contents->len - 1;
    ssize_t n = read(fd, contents->str + contents->len, room);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 || contents->len + static_cast<gsize>(n) >= INT_MAX) {
      close(fd);
      g_string_free(contents, TRUE);
      return nullptr;
    }
    if (n == 0) break;
    contents->len += static_cast<gsize>(n);
    contents->str[contents->len] = '\0';
  }
  close(fd);
  *length = contents->len;
  return g_string_free(contents, FALSE);
}

}  // namespace

extern "C" {

XmlNode *xmlnode_load_file(const gchar *path) {
  if (path == nullptr) return nullptr;
  gsize length = 0;
  g_autofree gchar *contents = read_regular_file(path, &length);
  if (contents == nullptr) return nullptr;

  Builder builder;
  builder.parser = XML_ParserCreateNS(nullptr, kSeparator);
  if (builder.parser == nullptr) return nullptr;
  // Freed by xmlnode_free, which runs the destructor and g_free.
  void *memory = g_malloc0(sizeof(Document));
  builder.document = new (memory) Document();
  builder.open = g_ptr_array_new();
  XML_SetReturnNSTriplet(builder.parser, XML_TRUE);
  XML_SetUserData(builder.parser, &builder);
  XML_SetElementHandler(builder.parser, on_start, on_end);
  XML_SetCharacterDataHandler(builder.parser, on_text);
  XML_SetEntityDeclHandler(builder.parser, on_entity_declaration);
  XML_SetSkippedEntityHandler(builder.parser, on_skipped_entity);
  XML_SetParamEntityParsing(builder.parser, XML_PARAM_ENTITY_PARSING_NEVER);

  // One call over the whole file: expat re-scans a token that spans feeds.
  bool parsed =
      XML_Parse(builder.parser, contents, static_cast<int>(length), XML_TRUE) == XML_STATUS_OK &&
      !builder.refused;
  XML_ParserFree(builder.parser);
  // Open elements are all linked into the tree, which owns them.
  g_ptr_array_unref(builder.open);
  if (!parsed || !builder.has_root) {
    xmlnode_free(&builder.document->root);
    return nullptr;
  }
  return &builder.document->root;
}

void xmlnode_free(XmlNode *node) {
  if (node == nullptr) return;
  // |node| is the root that xmlnode_load_file returned: it heads its document.
  auto *document = reinterpret_cast<Document *>(node);
  document->~Document();
  g_free(document);
}

}  // extern "C"
