/*
 * Registers one shared declaration under each given name through the event library, with the
 * registry directory switched for the duration of the call. The answers arrive through the main
 * loop, which runs until all are counted.
 */
#include "tests/support/registry_fill.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <event2/event_producer.h>

namespace {

G_DEFINE_AUTOPTR_CLEANUP_FUNC(EventProducer, event_producer_free)
G_DEFINE_AUTOPTR_CLEANUP_FUNC(EventDeclaration, event_declaration_free)

void expect_success(EventProducer *, gpointer data, GError *error) {
  *static_cast<int *>(data) += 1;
  EXPECT_EQ(error, nullptr) << error->message;
}

}  // namespace

void register_names(const std::string &root, const std::vector<std::string> &names) {
  // A copy, because g_setenv may invalidate the string that g_getenv returned.
  g_autofree gchar *saved = g_strdup(g_getenv("EVENT2_REGISTRY_DIR"));
  g_setenv("EVENT2_REGISTRY_DIR", root.c_str(), TRUE);
  g_autoptr(EventProducer) producer = event_producer_new("kel_install");
  g_autoptr(EventDeclaration) declaration = event_declaration_new(0);
  event_declaration_add_key_value(declaration, "state", "registered", VALUE_TYPE_STRING);
  int answered = 0;
  for (const std::string &name : names) {
    event_producer_add_declaration(producer, name.c_str(), declaration, expect_success, &answered);
  }
  while (answered < static_cast<int>(names.size())) g_main_context_iteration(nullptr, TRUE);
  if (saved != nullptr) {
    g_setenv("EVENT2_REGISTRY_DIR", saved, TRUE);
  } else {
    // A variable that was unset must become unset again, not empty.
    g_unsetenv("EVENT2_REGISTRY_DIR");
  }
}
