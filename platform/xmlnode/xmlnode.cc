// The XML node library on expat.
//
// Files come from third-party packages, so loading is strict and bounded: the
// file is read whole and parsed in one call, any entity declaration or
// reference to an entity the parser cannot resolve makes the file fail to
// load, nothing outside the file is ever read, and neither building nor
// freeing the tree recurses, so nesting depth costs heap, never stack.
#include "xmlnode.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include <expat.h>

namespace {

// Separates namespace URI, local name and prefix in the names expat reports.
// A control character that XML 1.0 allows nowhere, not even as a reference.
constexpr char kSeparator = '\x1F';

struct OpenElement {
  XmlNode *node;
  GString *text;  // the element's own character data
};

struct Builder {
  XML_Parser parser;
  XmlNode *root = nullptr;
  GArray *open = nullptr;  // OpenElement, innermost last
  bool refused = false;    // the document used a construct we do not accept
};

void split_name(const XML_Char *name, gchar **uri, gchar **local, gchar **prefix) {
  const gchar *first = strchr(name, kSeparator);
  if (first == nullptr) {
    *local = g_strdup(name);
    return;
  }
  *uri = g_strndup(name, static_cast<gsize>(first - name));
  const gchar *rest = first + 1;
  const gchar *second = strchr(rest, kSeparator);
  if (second == nullptr) {
    *local = g_strdup(rest);
    return;
  }
  *local = g_strndup(rest, static_cast<gsize>(second - rest));
  *prefix = g_strdup(second + 1);
}

XmlNode *new_element(const XML_Char *name) {
  auto *node = g_new0(XmlNode, 1);
  gchar *prefix = nullptr;
  split_name(name, &node->qualifier, &node->name, &prefix);
  g_free(prefix);
  return node;
}

// An attribute's name as written: "xml:lang" stays "xml:lang".
gchar *attribute_name(const XML_Char *name) {
  gchar *uri = nullptr;
  gchar *local = nullptr;
  gchar *prefix = nullptr;
  split_name(name, &uri, &local, &prefix);
  gchar *written = prefix != nullptr ? g_strconcat(prefix, ":", local, nullptr) : g_strdup(local);
  g_free(uri);
  g_free(local);
  g_free(prefix);
  return written;
}

void on_start(void *data, const XML_Char *name, const XML_Char **attributes) {
  auto *builder = static_cast<Builder *>(data);
  XmlNode *node = new_element(name);
  for (const XML_Char **a = attributes; a[0] != nullptr; a += 2) {
    auto *attribute = g_new(XmlAttribute, 1);
    attribute->name = attribute_name(a[0]);
    attribute->value = g_strdup(a[1]);
    node->attributes = g_list_prepend(node->attributes, attribute);
  }
  node->attributes = g_list_reverse(node->attributes);

  if (builder->open->len > 0) {
    // Children are prepended and put in order when their parent ends.
    OpenElement &parent = g_array_index(builder->open, OpenElement, builder->open->len - 1);
    parent.node->children = g_list_prepend(parent.node->children, node);
  } else {
    builder->root = node;
  }
  OpenElement element = {node, g_string_new(nullptr)};
  g_array_append_val(builder->open, element);
}

void on_end(void *data, const XML_Char * /*name*/) {
  auto *builder = static_cast<Builder *>(data);
  OpenElement element = g_array_index(builder->open, OpenElement, builder->open->len - 1);
  g_array_set_size(builder->open, builder->open->len - 1);
  element.node->children = g_list_reverse(element.node->children);
  // Strip in place and hand the buffer over: a large body is never copied.
  g_strstrip(element.text->str);
  bool empty = element.text->str[0] == '\0';
  gchar *body = g_string_free(element.text, empty);
  if (!empty) element.node->body = body;
}

void on_text(void *data, const XML_Char *text, int length) {
  auto *builder = static_cast<Builder *>(data);
  if (builder->open->len == 0) return;
  OpenElement &element = g_array_index(builder->open, OpenElement, builder->open->len - 1);
  g_string_append_len(element.text, text, length);
}

void refuse(Builder *builder) {
  builder->refused = true;
  XML_StopParser(builder->parser, XML_FALSE);
}

// Any entity declaration is refused: internal ones are what expansion attacks
// are made of, external ones would read outside the file.
void on_entity_declaration(void *data, const XML_Char *, int, const XML_Char *, int,
                           const XML_Char *, const XML_Char *, const XML_Char *,
                           const XML_Char *) {
  refuse(static_cast<Builder *>(data));
}

// A reference the parser could not resolve (possible once a DTD is named).
void on_skipped_entity(void *data, const XML_Char *, int) {
  refuse(static_cast<Builder *>(data));
}

void free_open_elements(Builder *builder) {
  for (guint i = 0; i < builder->open->len; ++i) {
    g_string_free(g_array_index(builder->open, OpenElement, i).text, TRUE);
  }
  g_array_unref(builder->open);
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
  GString *contents = g_string_sized_new(static_cast<gsize>(info.st_size) + 1);
  gchar buffer[65536];
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 || contents->len + static_cast<gsize>(n) >= INT_MAX) {
      close(fd);
      g_string_free(contents, TRUE);
      return nullptr;
    }
    if (n == 0) break;
    g_string_append_len(contents, buffer, n);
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
  builder.open = g_array_new(FALSE, FALSE, sizeof(OpenElement));
  XML_SetReturnNSTriplet(builder.parser, XML_TRUE);
  XML_SetUserData(builder.parser, &builder);
  XML_SetElementHandler(builder.parser, on_start, on_end);
  XML_SetCharacterDataHandler(builder.parser, on_text);
  XML_SetEntityDeclHandler(builder.parser, on_entity_declaration);
  XML_SetSkippedEntityHandler(builder.parser, on_skipped_entity);
  XML_SetParamEntityParsing(builder.parser, XML_PARAM_ENTITY_PARSING_NEVER);

  // One call over the whole file: expat re-scans a token that spans feeds.
  bool parsed = XML_Parse(builder.parser, contents, static_cast<int>(length), XML_TRUE) ==
                    XML_STATUS_OK &&
                !builder.refused;
  XML_ParserFree(builder.parser);
  free_open_elements(&builder);
  if (!parsed) {
    xmlnode_free(builder.root);
    return nullptr;
  }
  return builder.root;
}

void xmlnode_free(XmlNode *node) {
  if (node == nullptr) return;
  // Depth-first with an explicit stack, so that nesting never costs stack.
  GPtrArray *stack = g_ptr_array_new();
  g_ptr_array_add(stack, node);
  while (stack->len > 0) {
    auto *current = static_cast<XmlNode *>(g_ptr_array_steal_index_fast(stack, stack->len - 1));
    for (GList *child = current->children; child != nullptr; child = child->next) {
      g_ptr_array_add(stack, child->data);
    }
    g_list_free(current->children);
    for (GList *a = current->attributes; a != nullptr; a = a->next) {
      auto *attribute = static_cast<XmlAttribute *>(a->data);
      g_free(attribute->name);
      g_free(attribute->value);
      g_free(attribute);
    }
    g_list_free(current->attributes);
    g_free(current->name);
    g_free(current->body);
    g_free(current->qualifier);
    g_free(current);
  }
  g_ptr_array_unref(stack);
}

}  // extern "C"
