/*
 * Sorts a message body into request, notification, response or one of two kinds of failure, and
 * builds the bodies sent back. Incoming does the sorting once, in its constructor, and keeps the
 * parsed tree alive for the id and params that point into it. The builders start from envelope(),
 * add their own members and end in written_object(), which also frees the object. The member
 * lookups give NULL or nothing for a missing member or one of the wrong type, so callers need no
 * checks of their own in between.
 */
#include "validate/lsp/json_rpc.h"

namespace {

bool holds(JsonNode *node, GType type) {
  return node != nullptr && JSON_NODE_HOLDS_VALUE(node) && json_node_get_value_type(node) == type;
}

// Passing a NULL object through lets lookups be chained without a test at each level.
JsonNode *member(JsonObject *object, const char *name) {
  return object != nullptr ? json_object_get_member(object, name) : nullptr;
}

std::string written(JsonNode *root) {
  g_autofree gchar *text = json_to_string(root, FALSE);
  return text;
}

// A message object with "jsonrpc": "2.0", the id when given.
JsonObject *envelope(JsonNode *id) {
  JsonObject *object = json_object_new();
  json_object_set_string_member(object, "jsonrpc", "2.0");
  // json_object_set_member takes ownership of the node it is given, so it gets a copy and the
  // caller keeps its own.
  if (id != nullptr) json_object_set_member(object, "id", json_node_copy(id));
  return object;
}

std::string written_object(JsonObject *object) {
  g_autoptr(JsonNode) root = json_node_new(JSON_NODE_OBJECT);
  json_node_take_object(root, object);
  return written(root);
}

}  // namespace

Incoming::Incoming(std::string_view body) {
  g_autoptr(GError) error = nullptr;
  g_autoptr(JsonParser) parser = json_parser_new_immutable();
  if (!json_parser_load_from_data(parser, body.data(), static_cast<gssize>(body.size()), &error)) {
    kind_ = Kind::kUnreadable;
    why_ = error->message;
    return;
  }
  JsonNode *root = json_parser_get_root(parser);
  if (root == nullptr || !JSON_NODE_HOLDS_OBJECT(root)) {
    why_ = "a message is a JSON object";
    return;
  }
  // The parser is released when the constructor returns; this reference keeps the tree, and with
  // it id_ and params_, valid as long as the Incoming.
  root_.reset(json_node_ref(root));
  JsonObject *object = json_node_get_object(root_.get());
  JsonNode *id = member(object, "id");
  JsonNode *method = member(object, "method");
  // Set before the checks below, so that a message found invalid can still be answered under its
  // own id. With an id of another type, such as 1.5, id_ stays NULL and id() gives JSON null.
  if (id != nullptr && (holds(id, G_TYPE_INT64) || holds(id, G_TYPE_STRING))) id_ = id;
  const char *version = string_member(object, "jsonrpc");
  if (version == nullptr || g_strcmp0(version, "2.0") != 0) {
    why_ = "\"jsonrpc\" must be \"2.0\"";
    return;
  }
  if (method == nullptr) {
    // Tests for the member itself and not id_, so an error response whose id is null still counts
    // as a response.
    if (id == nullptr) {
      why_ = "a message has a method or an id";
      return;
    }
    kind_ = Kind::kResponse;
    return;
  }
  if (!holds(method, G_TYPE_STRING)) {
    why_ = "\"method\" must be a string";
    return;
  }
  // An id of null ends here as well; it does not turn the message into a notification.
  if (id != nullptr && id_ == nullptr) {
    why_ = "\"id\" must be a number or a string";
    return;
  }
  JsonNode *params = member(object, "params");
  // Some clients write no params as null.
  if (params != nullptr && JSON_NODE_HOLDS_NULL(params)) params = nullptr;
  if (params != nullptr && !JSON_NODE_HOLDS_OBJECT(params) && !JSON_NODE_HOLDS_ARRAY(params)) {
    why_ = "\"params\" must be an object or an array";
    return;
  }
  method_ = json_node_get_string(method);
  params_ = params;
  kind_ = id != nullptr ? Kind::kRequest : Kind::kNotification;
}

std::string result_message(JsonNode *id, JsonNode *result) {
  JsonObject *object = envelope(id);
  // A response needs its "result" member even when there is nothing to say, so NULL is written as
  // null and not left out.
  json_object_set_member(
      object, "result", result != nullptr ? json_node_copy(result) : json_node_new(JSON_NODE_NULL));
  return written_object(object);
}

std::string error_message(JsonNode *id, RpcError code, const std::string &message) {
  JsonObject *object = envelope(id);
  JsonObject *error = json_object_new();
  json_object_set_int_member(error, "code", static_cast<gint64>(code));
  json_object_set_string_member(error, "message", message.c_str());
  json_object_set_object_member(object, "error", error);
  return written_object(object);
}

std::string notification_message(const char *method, JsonNode *params) {
  JsonObject *object = envelope(nullptr);
  json_object_set_string_member(object, "method", method);
  if (params != nullptr) json_object_set_member(object, "params", json_node_copy(params));
  return written_object(object);
}

JsonObject *object_of(JsonNode *node) {
  return node != nullptr && JSON_NODE_HOLDS_OBJECT(node) ? json_node_get_object(node) : nullptr;
}

JsonObject *object_member(JsonObject *object, const char *name) {
  return object_of(member(object, name));
}

JsonArray *array_member(JsonObject *object, const char *name) {
  JsonNode *node = member(object, name);
  return node != nullptr && JSON_NODE_HOLDS_ARRAY(node) ? json_node_get_array(node) : nullptr;
}

const char *string_member(JsonObject *object, const char *name) {
  JsonNode *node = member(object, name);
  return holds(node, G_TYPE_STRING) ? json_node_get_string(node) : nullptr;
}

// An empty optional keeps a missing member apart from a real 0. A number written as 1.0 is parsed
// as a double and gives nothing.
std::optional<gint64> integer_member(JsonObject *object, const char *name) {
  JsonNode *node = member(object, name);
  if (!holds(node, G_TYPE_INT64)) return std::nullopt;
  return json_node_get_int(node);
}
