/*
 * Reads severity levels from the client's JSON in two stages: configuration_section and
 * severity_settings pick out the object and flatten it to strings, then policy_of feeds those to
 * SeverityPolicy::set. A wrong JSON shape is found in the first stage, an unknown code or level
 * only in the second. Both stages add to the caller's list of problems and go on with the
 * remaining entries.
 */
#include "validate/lsp/settings.h"

#include "validate/lsp/json_rpc.h"

std::vector<std::string> severity_settings(JsonNode *settings, std::vector<std::string> *problems) {
  std::vector<std::string> found;
  JsonObject *object = object_of(settings);
  if (object == nullptr || !json_object_has_member(object, "severity")) return found;
  JsonObject *severity = object_member(object, "severity");
  if (severity == nullptr) {
    problems->push_back("the setting \"severity\" must be an object of CODE: LEVEL");
    return found;
  }
  // Frees the list on return but not the names, which belong to |severity|.
  g_autoptr(GList) names = json_object_get_members(severity);
  for (GList *n = names; n != nullptr; n = n->next) {
    const auto *name = static_cast<const char *>(n->data);
    const char *level = string_member(severity, name);
    if (level == nullptr) {
      problems->push_back(std::string("severity of ") + name +
                          ": the level must be a string (error, warning or off)");
      continue;
    }
    found.push_back(std::string(name) + "=" + level);
  }
  return found;
}

JsonNode *configuration_section(JsonNode *settings) {
  JsonObject *object = object_of(settings);
  if (object != nullptr && json_object_has_member(object, kSettingsSection))
    return json_object_get_member(object, kSettingsSection);
  return settings;
}

SeverityPolicy policy_of(const std::vector<std::string> &settings,
                         std::vector<std::string> *problems) {
  SeverityPolicy policy;
  for (const std::string &setting : settings) {
    std::string why;
    // set runs before the null test, so a caller that passes no |problems| still gets the valid
    // levels applied.
    if (policy.set(setting, &why) || problems == nullptr) continue;
    std::string problem = "severity " + setting;
    problem += ": ";
    problem += why;
    problem += "; ignored";
    problems->push_back(std::move(problem));
  }
  return policy;
}
