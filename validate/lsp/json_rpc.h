// JSON-RPC 2.0 messages as the language server protocol uses them: what a
// message body is, and the bodies the server writes.
#pragma once

#include <json-glib/json-glib.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// The protocol's error codes, which it makes integers of 32 bits.
enum class RpcError : std::int32_t {  // NOLINT(performance-enum-size)
  kParseError = -32700,
  kInvalidRequest = -32600,
  kMethodNotFound = -32601,
  kInvalidParams = -32602,
  kServerNotInitialized = -32002,
};

// Owns a JSON node beyond a scope (g_autoptr owns one within it).
struct JsonNodeUnref {
  void operator()(JsonNode *node) const { json_node_unref(node); }
};
using JsonNodeOwner = std::unique_ptr<JsonNode, JsonNodeUnref>;

// One message body as read.
class Incoming {
 public:
  enum class Kind : std::uint8_t {
    kRequest,       // a method and an id
    kNotification,  // a method, no id
    kResponse,      // an id, no method: an answer to the server
    kUnreadable,    // not JSON: the protocol's parse error
    kInvalid,       // JSON, but no message: the protocol's invalid request
  };

  explicit Incoming(std::string_view body);

  Kind kind() const { return kind_; }
  const std::string &method() const { return method_; }
  // The request's id (a number or a string), or JSON null.
  JsonNode *id() const { return id_ != nullptr ? id_ : null_.get(); }
  // The params, or NULL when there are none.
  JsonNode *params() const { return params_; }
  // Why the message is unreadable or invalid.
  const std::string &why() const { return why_; }

 private:
  JsonNodeOwner root_;
  JsonNodeOwner null_{json_node_new(JSON_NODE_NULL)};
  Kind kind_ = Kind::kInvalid;
  std::string method_;
  JsonNode *id_ = nullptr;
  JsonNode *params_ = nullptr;
  std::string why_;
};

// The body of a response to the request |id|, with |result| (NULL for null).
std::string result_message(JsonNode *id, JsonNode *result);
// The body of an error response to the request |id|.
std::string error_message(JsonNode *id, RpcError code, const std::string &message);
// The body of a notification.
std::string notification_message(const char *method, JsonNode *params);

// Members of a JSON object that may be absent or of another type: NULL or
// nothing then.
JsonObject *object_member(JsonObject *object, const char *name);
JsonArray *array_member(JsonObject *object, const char *name);
const char *string_member(JsonObject *object, const char *name);
std::optional<gint64> integer_member(JsonObject *object, const char *name);
// The object |node| holds, or NULL.
JsonObject *object_of(JsonNode *node);
