// Control of the scriptable fake event library, for tests that must choose the
// event system's answers or see every call the tool makes.
//
// Processes linked against the fake (through LD_LIBRARY_PATH) are scripted by
// the environment:
//   FAKE_EVENT2_ANSWER  "ok" (default), "error" (every request fails),
//                       "silent" (no request is ever answered) or "first"
//                       (the first request succeeds, no later one is answered)
//   FAKE_EVENT2_CALLS   file that receives one line per call
// Tests linked against it directly use the functions below.
#pragma once

#include <glib.h>

G_BEGIN_DECLS

// Every call since the last reset, one line each, such as
// "add_key_value temp 1 16" or "set_name_space temp <none>".
const GPtrArray *fake_event2_calls(void);
void fake_event2_reset(void);  // also ends a refusal below

// While |refuse| holds, event_declaration_new returns none (it is recorded).
void fake_event2_refuse_declarations(gboolean refuse);

G_END_DECLS
