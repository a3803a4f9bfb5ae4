// The text of --explain.
#pragma once

#include <cstdio>

#include "validate/codes.h"

void write_explanation(const CodeInfo &info, FILE *out);
