#include "validate/explain.h"

void write_explanation(const CodeInfo &info, FILE *out) {
  (void)fprintf(out, "%s (%s)\n\n%s\n\nOn the device: %s\n\nFix: %s\n", info.name,
                severity_name(info.severity), info.meaning, info.device, info.fix);
}
