/*
 * Turns the text of a rule into a tree of evaluator nodes. LexRule splits the text into tokens, an
 * operator stack reorders them so that each operator follows its operands, and Fold builds the
 * tree from that order. Operand nodes are cached for the factory's lifetime, so a call or fact
 * written alike in several rules is bound once, with the facts access as part of the key where the
 * node depends on it. The way-on judge and the fork decision are held here too, so that nodes of
 * one factory can share them.
 */
#include "generator/CRuleEvaluatorFactory.h"

#include "config/CNamesSetupI.h"
#include "core/CMyUnkWrap.h"
#include "generator/CFactsAccessI.h"
#include "generator/CForkRecognize.h"
#include "generator/CTokenEvaluatorI.h"
#include "generator/CWayOnJudge.h"
#include "generator/RuleParseError.h"
#include "model/rules/CTokenEvaluatorManager.h"
#include "model/rules/RuleFunctions.h"
#include "model/rules/RuleLexer.h"
#include "model/rules/RuleOperators.h"
#include "route/CDirectionsNetworkI.h"

#include <algorithm>

namespace
{

struct SOutputEntry
{
    std::uint32_t kind = 0;
    // One-based column of the token in the rule, carried along so that Fold can name the operator
    // that made the tree too deep.
    std::uint32_t column = 0;
    CMyUnkPtr<CTokenEvaluatorI> node; // operands only
};

struct SFoldEntry
{
    CMyUnkPtr<CTokenEvaluatorI> node;
    // Levels of the tree from this node down; an operand counts as 1.
    std::uint32_t depth = 0;
};

class CRuleEvaluatorFactoryIm : public CRuleEvaluatorFactory
{
  public:
    CRuleEvaluatorFactoryIm(const CMyUnkPtr<CDirectionsNetworkI>& network,
                            const CMyUnkPtr<CNamesSetupI>& names)
        : m_network(network), m_names(names)
    {
    }

    CMyUnkPtr<CForkRecognize> SharedForkDecision(const CMyUnkPtr<CDirectionsNetworkI>& network,
                                                 const CMyUnkPtr<CNamesSetupI>& names) override
    {
        // Sharing holds just for the very objects this factory was made with, compared by pointer:
        // a decision bound to another network or other names would answer from the wrong data.
        if (m_network.IsEmpty() || network.Get() != m_network.Get() || names.Get() != m_names.Get())
            return {};
        if (m_forkDecision.IsEmpty())
            m_forkDecision = MakeRecognizerForkDecision(m_network, m_names);
        return m_forkDecision;
    }

    void ParseRuleExpression(const CMyString& rule,
                             const CMyUnkPtr<CFactsAccessI>& facts,
                             CMyUnkPtr<CTokenEvaluatorI>& result) override
    {
        if (m_manager.IsEmpty())
            m_manager = MakeMyUnk<CTokenEvaluatorManager>();
        const char16_t* text = rule.GetText();
        CMyVector<SRuleToken> tokens;
        // Throws on a malformed rule before any operand is bound. The steps below rely on what it
        // has checked: operands and operators alternate and parentheses match.
        LexRule(text, rule.GetUnitLength(), tokens);

        // Operator precedence: operators of a greater or equal kind leave the stack first.
        CMyVector<SOutputEntry> output;
        CMyVector<SRuleToken> operators;
        const auto moveOperator = [&]()
        {
            // A reference into the stack, so its fields are copied out before RemoveAt drops the
            // element.
            const SRuleToken& top = operators[operators.GetSize() - 1];
            SOutputEntry entry;
            entry.kind = top.kind;
            entry.column = top.start + 1;
            output.Add(std::move(entry));
            operators.RemoveAt(operators.GetSize() - 1);
        };
        for (const SRuleToken& token : tokens)
        {
            switch (token.kind)
            {
            case kRuleCall:
            case kRuleFact:
            {
                SOutputEntry entry;
                entry.kind = token.kind;
                entry.column = token.start + 1;
                // Operands bound so far stay cached even when a later token of the same rule
                // throws; they are complete nodes and can serve the next rule.
                entry.node = Operand(text, token, facts);
                output.Add(std::move(entry));
                break;
            }
            case kRuleOpen:
                operators.Add(token);
                break;
            case kRuleClose:
                // Needs no test for an empty stack, because LexRule refuses a ")" without its "(".
                // The "(" is then dropped, as grouping shows in the output order alone.
                while (operators[operators.GetSize() - 1].kind != kRuleOpen)
                    moveOperator();
                operators.RemoveAt(operators.GetSize() - 1);
                break;
            default:
                // Equal kinds leave too, which groups to the left: for "@a And @b And @c" the
                // second And moves the first one out, giving a, b, And, c, And. An open
                // parenthesis shields the operators before it until it is closed.
                while (!operators.IsEmpty() &&
                       operators[operators.GetSize() - 1].kind != kRuleOpen &&
                       operators[operators.GetSize() - 1].kind >= token.kind)
                    moveOperator();
                operators.Add(token);
                break;
            }
        }
        while (!operators.IsEmpty())
            moveOperator();

        // Assigned last, so a rule that throws leaves the caller's result as it was.
        result = Fold(output);
    }

  private:
    CMyUnkPtr<CTokenEvaluatorI>
    Operand(const char16_t* text, const SRuleToken& token, const CMyUnkPtr<CFactsAccessI>& facts)
    {
        const CMyString operand(text + token.start, token.length);
        const std::uint32_t column = token.start + 1;
        // Facts and calls share one cache without clashing: a call's text contains "(", which a
        // fact name cannot.
        const std::uint32_t hash = CTokenEvaluatorManager::HashOf(operand);
        if (token.kind == kRuleFact)
        {
            CMyUnkPtr<CTokenEvaluatorI> cached = m_manager->Find(operand, facts.Get(), hash);
            if (cached.IsEmpty())
            {
                // The "@" is one column before the name.
                cached = BindFactOperand(facts, operand, column - 1);
                m_manager->Add(operand, facts.Get(), cached, hash);
            }
            return cached;
        }
        CRuleCallLexer lexer(operand.GetText(), operand.GetUnitLength(), column);
        const CMyString& name = lexer.GetName();
        const SRuleFunction* function = FindRuleFunction(name.GetText(), name.GetUnitLength());
        if (function == nullptr)
            throw CRuleParseError(column, ERuleErrorReason::eUnknownFunction);
        // A function whose node keeps the facts must have bindsFacts set. Otherwise the key is
        // null and the node bound to the first caller's facts would be handed to callers with
        // other facts.
        const CFactsAccessI* key = function->bindsFacts ? facts.Get() : nullptr;
        CMyUnkPtr<CTokenEvaluatorI> cached = m_manager->Find(operand, key, hash);
        if (cached.IsEmpty())
        {
            SRuleCallContext context;
            context.network = m_network;
            context.names = m_names;
            context.facts = facts;
            // The lexer lives just for this call, so a node must copy what it reads and not keep
            // the pointer.
            context.lexer = &lexer;
            context.extra = function->extra;
            context.wayOnJudge = &m_wayOnJudge;
            context.factory = this;
            function->factory(context, cached);
            // Reached when the factory has returned normally; a call with bad parameters throws
            // first and leaves no entry behind.
            m_manager->Add(operand, key, cached, hash);
        }
        return cached;
    }

    // Builds the tree from the operator-ordered output with an operand stack.
    static CMyUnkPtr<CTokenEvaluatorI> Fold(CMyVector<SOutputEntry>& output)
    {
        CMyVector<SFoldEntry> stack;
        const auto pop = [&stack]()
        {
            SFoldEntry entry = std::move(stack[stack.GetSize() - 1]);
            stack.RemoveAt(stack.GetSize() - 1);
            return entry;
        };
        for (SOutputEntry& entry : output)
        {
            SFoldEntry folded;
            if (entry.kind == kRuleCall || entry.kind == kRuleFact)
            {
                folded.node = std::move(entry.node);
                // For "@a And @b And @c" the depths run 1, 1, 2, 1, 3, so a chain of n equal
                // operators is n + 1 levels deep.
                folded.depth = 1;
            }
            else if (entry.kind == kRuleNot)
            {
                SFoldEntry child = pop();
                folded.depth = child.depth + 1;
                if (folded.depth <= kMaxRuleDepth)
                    folded.node = MakeMyUnk<CNotEvaluator>(child.node);
            }
            else
            {
                // The right operand was pushed last and so comes off first; swapping the two lines
                // would swap the operands' order in the node.
                SFoldEntry right = pop();
                SFoldEntry left = pop();
                folded.depth = std::max(left.depth, right.depth) + 1;
                // Beyond the limit no node is made; the check after the branches then throws with
                // this operator's column.
                if (folded.depth <= kMaxRuleDepth)
                {
                    if (entry.kind == kRuleAnd)
                        folded.node = MakeMyUnk<CAndEvaluator>(left.node, right.node);
                    else
                        folded.node = MakeMyUnk<COrEvaluator>(left.node, right.node);
                }
            }
            if (folded.depth > kMaxRuleDepth)
                throw CRuleParseError(entry.column, ERuleErrorReason::eTooDeep);
            stack.Add(std::move(folded));
        }
        // LexRule's alternation leaves exactly one entry here, the root.
        return pop().node;
    }

    // Made by the first parse and kept for later ones, which is what lets separate rules share
    // nodes.
    CMyUnkPtr<CTokenEvaluatorManager> m_manager;
    CMyUnkPtr<CDirectionsNetworkI> m_network;
    CMyUnkPtr<CNamesSetupI> m_names;
    // Handed to the function factories by address, so that one of them can fill it and later ones
    // find it.
    CMyUnkPtr<CWayOnJudge> m_wayOnJudge;
    CMyUnkPtr<CForkRecognize> m_forkDecision;
};

} // namespace

// The default for a factory that shares no decision: the answer is empty.
CMyUnkPtr<CForkRecognize>
CRuleEvaluatorFactory::SharedForkDecision(const CMyUnkPtr<CDirectionsNetworkI>&,
                                          const CMyUnkPtr<CNamesSetupI>&)
{
    return {};
}

CMyUnkPtr<CRuleEvaluatorFactory>
CreateRuleEvaluatorFactory(const CMyUnkPtr<CDirectionsNetworkI>& network,
                           const CMyUnkPtr<CNamesSetupI>& names)
{
    return MakeMyUnk<CRuleEvaluatorFactoryIm>(network, names);
}
