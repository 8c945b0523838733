#pragma once

// A one-line dump of a parsed expression tree, for comparing parses in tables:
//   root [a b]   text {x}   identifier x   number 7   group (a b)
//   variable @x, marked @@x, lookup @L(k)   token #A, #A.origin, #A(a,b)

#include <string>

class CLngExpressionTokenI;
struct SLngTextSpan;

std::string DumpExpressionTree(CLngExpressionTokenI& node);
// The span's characters as UTF-8.
std::string SpanText(const SLngTextSpan& span);
