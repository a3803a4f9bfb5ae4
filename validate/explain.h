// The text of --explain: what a code means, what happens on the device and
// how to fix it.
#pragma once

#include <string>

#include "problems/problems.h"

std::string explanation(Code code);
