// The text of --explain.
#pragma once

#include <cstdio>

#include "problems/problems.h"

void write_explanation(const CodeInfo &info, FILE *out);
