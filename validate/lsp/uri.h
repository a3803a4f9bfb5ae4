// Document URIs and the files they name.
#pragma once

#include <optional>
#include <string>

// The absolute path a "file:" URI names on this machine, or nothing for a URI
// of another scheme or host, a malformed one, or one whose path holds a NUL
// or an escaped '/'.
std::optional<std::string> path_of_file_uri(const std::string &uri);

// The "file:" URI of the absolute path |path|.
std::string file_uri_of_path(const std::string &path);
