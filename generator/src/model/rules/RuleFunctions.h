#pragma once

// The table of rule functions: each row builds its node from a call, reading the call's
// parameters through the call lexer and binding them to the network, the facts or the
// recognition data.

#include "core/CMyString.h"
#include "core/CMyUnkPtr.h"

#include <cstdint>

class CDirectionsNetworkI;
class CFactsAccessI;
class CNamesSetupI;
class CRuleCallLexer;
class CRuleEvaluatorFactory;
class CTokenEvaluatorI;
class CWayOnJudge;

// What a function's factory binds its node to.
struct SRuleCallContext
{
    CMyUnkPtr<CDirectionsNetworkI> network;
    CMyUnkPtr<CNamesSetupI> names;
    CMyUnkPtr<CFactsAccessI> facts;
    CRuleCallLexer* lexer = nullptr;
    const char16_t* extra = u""; // the row's extra text
    // The way-on judge that the junction tests of a factory share (one Read per junction and
    // run), made by the first that needs it; may be null (each node then has its own).
    CMyUnkPtr<CWayOnJudge>* wayOnJudge = nullptr;
    // The factory making the node; may be null.
    CRuleEvaluatorFactory* factory = nullptr;
};

using RuleFunctionFactory = void (*)(SRuleCallContext& context, CMyUnkPtr<CTokenEvaluatorI>& node);

struct SRuleFunction
{
    const char16_t* name;
    RuleFunctionFactory factory;
    const char16_t* extra;
    // The node binds the facts access, so the same call text with other facts is another node.
    bool bindsFacts;
};

// The row of the function called name, of units UTF-16 units (exact letters); null when there is
// none.
const SRuleFunction* FindRuleFunction(const char16_t* name, std::uint32_t units);
