// The server's settings: the severity of each code, as --severity gives it on
// the command line. The settings object is
//
//   { "severity": { "CODE": "error" | "warning" | "off", ... } }
//
// given as the initialize request's initializationOptions, and in a
// workspace/didChangeConfiguration notification's settings, as it is or
// under the key "event-declaration-validate".
#pragma once

#include <json-glib/json-glib.h>

#include <string>
#include <vector>

#include "validate/severity.h"

// The name editors group the server's settings under.
inline constexpr char kSettingsSection[] = "event-declaration-validate";

// The severity settings of |settings| as the command line writes them,
// "CODE=LEVEL" each, in order. What cannot be one (a value that is not a
// string, "severity" that is not an object) goes to |problems|, said for the
// user.
std::vector<std::string> severity_settings(JsonNode *settings, std::vector<std::string> *problems);

// The settings object in a didChangeConfiguration's |settings|: under the
// server's section when that is there, else |settings| itself.
JsonNode *configuration_section(JsonNode *settings);

// |settings| applied in order to the table's levels: an unknown code or
// level, or an error asked to be lowered, is left out and said in |problems|
// when given.
SeverityPolicy policy_of(const std::vector<std::string> &settings,
                         std::vector<std::string> *problems);
