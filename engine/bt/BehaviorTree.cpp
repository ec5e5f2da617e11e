/*
 * Reads behaviour trees from XML and runs them. TreeDefinition::parse() settles the agent type and
 * the locals first, then TreeReader turns elements into nodes and attribute texts into operands,
 * checking names and types as it goes. Nodes stay constant during a run; what changes (locals,
 * child positions, results) lives in a TreeState, where a node finds its slot by id. A tick walks
 * from a root down to the leaves, which evaluate and assign operands through ExecContext, and the
 * Status passes back up. Composite nodes resume from their slot at the next tick.
 */
#include "engine/bt/BehaviorTree.h"

#include <tinyxml2.h>

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "engine/base/Log.h"
#include "engine/bt/Agent.h"
#include "engine/bt/Workspace.h"

namespace engine {
namespace bt {

// --- running -----------------------------------------------------------------------------------

bool ExecContext::evaluate(const Operand& operand, Value* out) {
    // Literals and locals need no agent and return at once; the two member kinds go on to find
    // their target below.
    switch (operand.kind) {
        case Operand::Kind::LITERAL:
            *out = operand.literal;
            return true;
        case Operand::Kind::LOCAL:
            *out = state.locals[operand.local];
            return true;
        case Operand::Kind::PROPERTY:
        case Operand::Kind::METHOD:
            break;
    }
    Agent* target = self;
    // A static method ignores the agent, so it can be called through an instance name that is not
    // bound at the moment.
    bool needsAgent = operand.kind == Operand::Kind::PROPERTY || !operand.method->isStatic;
    // "Self" is the agent running the tree. Any other name is looked up at each evaluation, so
    // rebinding an instance takes effect at the next use without reading the tree again.
    if (needsAgent && operand.instance != "Self") {
        target = Workspace::getInstance()->getBoundInstance(operand.instance);
        if (!target) {
            log("behaviour tree %s: instance \"%s\" is not bound (%s)", state.tree->name.c_str(),
                operand.instance.c_str(), operand.text.c_str());
            return false;
        }
    }
    if (operand.kind == Operand::Kind::PROPERTY) {
        *out = operand.property->get(target);
        return true;
    }
    std::vector<Value> args(operand.args.size());
    for (size_t i = 0; i < operand.args.size(); ++i) {
        Value raw;
        // Arguments are evaluated in order and may be calls themselves. A failing one returns
        // before the method is called, so an unbound instance deep in an argument list keeps the
        // outer call from happening.
        if (!evaluate(operand.args[i], &raw)) return false;
        raw.convertTo(operand.method->params[i], &args[i]);  // fitness checked when read
    }
    *out = operand.method->call(target, args);
    return true;
}

bool ExecContext::assign(const Operand& target, const Value& value) {
    if (target.kind == Operand::Kind::LOCAL) {
        Value& slot = state.locals[target.local];
        // Converting to the type the slot already has keeps a local at its declared type: an int 3
        // given to a float local is stored as a float. A value that does not convert leaves the
        // slot as it was and still returns true; false is kept for an unbound instance.
        Value converted;
        if (value.convertTo(slot.type(), &converted)) slot = converted;
        return true;
    }
    Agent* agent = self;
    if (target.instance != "Self") {
        agent = Workspace::getInstance()->getBoundInstance(target.instance);
        if (!agent) {
            log("behaviour tree %s: instance \"%s\" is not bound (%s)", state.tree->name.c_str(),
                target.instance.c_str(), target.text.c_str());
            return false;
        }
    }
    Value converted;
    if (value.convertTo(target.property->type, &converted)) target.property->set(agent, converted);
    return true;
}

void NodeDefinition::reset(ExecContext& ctx) const {
    // The definition is shared and constant, so only the slot in ctx.state is cleared. The
    // recursion covers the whole subtree, including children that were not running.
    TreeState::Node& node = ctx.state.nodes[id];
    node.index = 0;
    node.results.clear();
    for (const auto& child : children) child->reset(ctx);
}

TreeState::TreeState(std::shared_ptr<const TreeDefinition> definition) : tree(std::move(definition)) {
    // Reads through the member, because the parameter has been moved from. Copying in declaration
    // order keeps the index stored in a LOCAL operand valid for this list.
    for (const auto& local : tree->locals) locals.push_back(local.initial);
    // One slot for each id: ids run from 0 to nodeCount - 1 across the root and the handler bodies
    // together.
    nodes.resize(tree->nodeCount);
}

void TreeState::interrupt(Agent* self) {
    ExecContext ctx{self, *this};
    // The root and a handler body are separate node trees, so each needs its own reset. Locals are
    // not touched.
    if (tree->root) tree->root->reset(ctx);
    if (activeHandler >= 0 && tree->handlers[activeHandler].root)
        tree->handlers[activeHandler].root->reset(ctx);
    activeHandler = -1;
}

int TreeDefinition::findLocal(const std::string& localName) const {
    for (size_t i = 0; i < locals.size(); ++i)
        if (locals[i].name == localName) return static_cast<int>(i);
    // parse() relies on -1 both to refuse unknown names and to detect a local declared twice.
    return -1;
}

int TreeDefinition::findHandler(const std::string& eventName) const {
    // The first match counts, which is enough because parse() admits one handler for each event.
    for (size_t i = 0; i < handlers.size(); ++i)
        if (handlers[i].event == eventName) return static_cast<int>(i);
    return -1;
}

namespace {

// Ticks the children in order and remembers in its slot which one was running, so that children
// already finished are not ticked again when the run continues.
class SequenceNode : public NodeDefinition {
public:
    // Selectors stop at the first success, sequences at the first failure.
    explicit SequenceNode(bool selector) : _selector(selector) {}
    Status tick(ExecContext& ctx) const override {
        TreeState::Node& node = ctx.state.nodes[id];
        // The status that ends the walk early; the opposite one moves on to the next child. In a
        // sequence whose children return SUCCESS and then RUNNING, the index stays at 1 and the
        // next tick starts with child 1.
        const Status stop = _selector ? Status::SUCCESS : Status::FAILURE;
        while (node.index < static_cast<int>(children.size())) {
            Status s = children[node.index]->tick(ctx);
            if (s == Status::RUNNING) return s;
            if (s == stop) {
                node.index = 0;
                return stop;
            }
            ++node.index;
        }
        // Reached when no child gave the stop status. The index goes back to 0 so that the next
        // run starts at the front. Without children, a sequence succeeds and a selector fails.
        node.index = 0;
        return _selector ? Status::FAILURE : Status::SUCCESS;
    }

private:
    bool _selector;
};

// Ticks every unfinished child in each step and keeps the results of the finished ones until the
// node as a whole has an outcome.
class ParallelNode : public NodeDefinition {
public:
    ParallelNode(bool successOnOne, bool failureOnAll)
        : _successOnOne(successOnOne), _failureOnAll(failureOnAll) {}
    Status tick(ExecContext& ctx) const override {
        TreeState::Node& node = ctx.state.nodes[id];
        // After a reset the list is empty and is filled with INVALID, meaning not finished yet. On
        // later ticks the size already matches, so resize() leaves the stored results alone.
        node.results.resize(children.size(), Status::INVALID);
        int successes = 0, failures = 0;
        for (size_t i = 0; i < children.size(); ++i) {
            Status& result = ctx.state.nodes[id].results[i];
            // A child that has ended is not ticked again, but its stored result still counts
            // below.
            if (result != Status::SUCCESS && result != Status::FAILURE) result = children[i]->tick(ctx);
            Status s = ctx.state.nodes[id].results[i];
            if (s == Status::SUCCESS) ++successes;
            if (s == Status::FAILURE) ++failures;
        }
        const int n = static_cast<int>(children.size());
        Status outcome = Status::RUNNING;
        // Failure is tested before success: with both rules set to one, a step that has one
        // success and one failure ends in FAILURE. With both set to all, two children ending in
        // SUCCESS and FAILURE meet neither rule, and the third branch gives FAILURE. The test n >
        // 0 keeps zero failures among zero children from counting as all failed.
        if (_failureOnAll ? failures == n && n > 0 : failures > 0)
            outcome = Status::FAILURE;
        else if (_successOnOne ? successes > 0 : successes == n)
            outcome = Status::SUCCESS;
        else if (successes + failures == n)
            outcome = Status::FAILURE;               // all done without meeting the success rule
        // This also empties the result list, so the next run ticks all the children again.
        if (outcome != Status::RUNNING) reset(ctx);  // stops the children still running
        return outcome;
    }

private:
    bool _successOnOne;
    bool _failureOnAll;
};

// Repeats its single child, counting the successful passes in the node's slot. A count of 0
// succeeds without ticking the child.
class LoopNode : public NodeDefinition {
public:
    explicit LoopNode(int count) : _count(count) {}
    Status tick(ExecContext& ctx) const override {
        TreeState::Node& node = ctx.state.nodes[id];
        if (_count == 0) return Status::SUCCESS;
        Status s = children[0]->tick(ctx);
        if (s == Status::RUNNING) return s;
        // A failing child ends the loop at once, however many passes are left.
        if (s == Status::FAILURE) {
            node.index = 0;
            return s;
        }
        // One pass of the child per step at most.
        if (_count > 0 && ++node.index >= _count) {
            node.index = 0;
            return Status::SUCCESS;
        }
        // More passes remain. With a count of 3, the first two successful passes end here with the
        // index at 1 and 2, and the third returns SUCCESS above. With a negative count the test
        // above stops before the increment, so the index never grows.
        return Status::RUNNING;
    }

private:
    int _count;  // negative: forever
};

class WaitFramesNode : public NodeDefinition {
public:
    explicit WaitFramesNode(Operand frames) : _frames(std::move(frames)) {}
    Status tick(ExecContext& ctx) const override {
        TreeState::Node& node = ctx.state.nodes[id];
        // The operand is evaluated again at every step, so the length of the wait can change while
        // it runs. If it cannot be evaluated, the wait fails and its count starts over.
        Value frames;
        if (!ctx.evaluate(_frames, &frames)) {
            node.index = 0;
            return Status::FAILURE;
        }
        // Running for `frames` steps, then success.
        if (++node.index > frames.asInt()) {
            // With 2 frames, the first two ticks bring the index to 1 and 2 and return RUNNING,
            // and the third succeeds. With 0 the first tick succeeds already.
            node.index = 0;
            return Status::SUCCESS;
        }
        return Status::RUNNING;
    }

private:
    Operand _frames;
};

// NONE marks the "check" form, which has a left operand only.
enum class Compare { NONE, EQ, NE, LT, LE, GT, GE };

// Decides within a single tick and keeps nothing in its slot. An operand that cannot be evaluated
// counts as FAILURE, even for a condition that asks for inequality.
class ConditionNode : public NodeDefinition {
public:
    ConditionNode(Operand left, Compare op, Operand right)
        : _left(std::move(left)), _op(op), _right(std::move(right)) {}
    Status tick(ExecContext& ctx) const override {
        Value a, b;
        if (!ctx.evaluate(_left, &a)) return Status::FAILURE;
        // In this form the right operand was left at its defaults by the reader, so it must not be
        // evaluated.
        if (_op == Compare::NONE) return a.asBool() ? Status::SUCCESS : Status::FAILURE;
        if (!ctx.evaluate(_right, &b)) return Status::FAILURE;
        bool result = false;
        if (_op == Compare::EQ || _op == Compare::NE) {
            // Compares the equality with the one asked for: for two equal values under NE this is
            // true == false, hence false.
            result = (a == b) == (_op == Compare::EQ);
        } else {
            // The reader lets only numbers reach the ordering operators. Two ints are read as ints
            // and widened to double; as soon as one side is a float, both are read through
            // asFloat().
            bool ints = a.type() == ValueType::INT && b.type() == ValueType::INT;
            double x = ints ? a.asInt() : a.asFloat(), y = ints ? b.asInt() : b.asFloat();
            result = _op == Compare::LT   ? x < y
                     : _op == Compare::LE ? x <= y
                     : _op == Compare::GT ? x > y
                                          : x >= y;
        }
        return result ? Status::SUCCESS : Status::FAILURE;
    }

private:
    Operand _left;
    Compare _op;
    Operand _right;
};

// Calls a method and turns its result into a status: a status is passed on, a bool is mapped by
// onTrue and onFalse, and anything else gives the fixed result. While it returns RUNNING, the
// method is called again at each step.
class ActionNode : public NodeDefinition {
public:
    ActionNode(Operand call, Status onTrue, Status onFalse, Status result, bool assigns, Operand target)
        : _call(std::move(call)),
          _onTrue(onTrue),
          _onFalse(onFalse),
          _result(result),
          _assigns(assigns),
          _target(std::move(target)) {}
    Status tick(ExecContext& ctx) const override {
        Value value;
        if (!ctx.evaluate(_call, &value)) return Status::FAILURE;
        // The value is stored before it is mapped, so the target is written even when the outcome
        // is FAILURE or RUNNING.
        if (_assigns && !ctx.assign(_target, value)) return Status::FAILURE;
        switch (value.type()) {
            case ValueType::STATUS:
                // INVALID must not reach a parent: a sequence would take it for neither RUNNING
                // nor FAILURE and move on as if the child had succeeded.
                return value.asStatus() == Status::INVALID ? Status::FAILURE : value.asStatus();
            case ValueType::BOOL:
                return value.asBool() ? _onTrue : _onFalse;
            default:
                return _result;
        }
    }

private:
    Operand _call;
    Status _onTrue, _onFalse, _result;
    bool _assigns;
    Operand _target;
};

// --- reading -----------------------------------------------------------------------------------

class TreeReader {
public:
    // Holds the tree by reference and sees what parse() fills in later. The agent type and the
    // locals must be set before the first operand is read.
    TreeReader(TreeDefinition& tree, Workspace& workspace) : _tree(tree), _workspace(workspace) {}

    // Keeps the first error, which is the one closest to the cause, and returns false so that
    // callers can return the call directly.
    bool fail(const tinyxml2::XMLElement* at, const std::string& what) {
        if (_error.empty())
            _error =
                at ? "line " + std::to_string(at->GetLineNum()) + ": <" + at->Name() + ">: " + what : what;
        return false;
    }
    const std::string& error() const { return _error; }

    std::unique_ptr<NodeDefinition> readNode(const tinyxml2::XMLElement* e);
    bool readOperand(const tinyxml2::XMLElement* at, const char* text, Operand* out);

private:
    bool parseOperand(const tinyxml2::XMLElement* at, const std::string& s, size_t& pos, Operand* out);
    bool readChildren(const tinyxml2::XMLElement* e, NodeDefinition& node);
    bool readStatus(const tinyxml2::XMLElement* e, const char* name, Status fallback, Status* out);

    TreeDefinition& _tree;
    Workspace& _workspace;
    std::string _error;
};

// Numbers convert into each other; other types must match.
bool fitsType(ValueType given, ValueType wanted) {
    // INT given for FLOAT fits, and so does FLOAT for INT; BOOL for INT does not.
    bool numbers = (given == ValueType::INT || given == ValueType::FLOAT) &&
                   (wanted == ValueType::INT || wanted == ValueType::FLOAT);
    return given == wanted || numbers;
}

bool isIdentStart(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}
bool isIdentChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}
void skipSpace(const std::string& s, size_t& pos) {
    while (pos < s.size() && std::isspace(static_cast<unsigned char>(s[pos]))) ++pos;
}
std::string identifier(const std::string& s, size_t& pos) {
    // When the character at pos cannot start a name, the result is empty and pos stays put: "9a"
    // gives an empty name, "a9(" gives "a9".
    size_t start = pos;
    if (pos < s.size() && isIdentStart(s[pos]))
        while (pos < s.size() && isIdentChar(s[pos])) ++pos;
    return s.substr(start, pos - start);
}

bool TreeReader::readOperand(const tinyxml2::XMLElement* at, const char* text, Operand* out) {
    if (!text) return fail(at, "a value is missing");
    std::string s(text);
    size_t pos = 0;
    if (!parseOperand(at, s, pos, out)) return false;
    skipSpace(s, pos);
    // parseOperand() stops behind one operand, so leftovers are caught here: in "1 2" it stops
    // behind the 1, pos then skips to 2, and the size is 3.
    if (pos != s.size()) return fail(at, "unexpected text after \"" + s.substr(0, pos) + "\"");
    return true;
}

bool TreeReader::parseOperand(const tinyxml2::XMLElement* at, const std::string& s, size_t& pos,
                              Operand* out) {
    // Reads one operand starting at pos and leaves pos just behind it; what follows is the
    // caller's concern. The first character picks the form: quoted text, $local, number, or a word
    // that is true, false or instance.member. Method arguments come back through this function.
    skipSpace(s, pos);
    size_t start = pos;
    if (pos >= s.size()) return fail(at, "a value is missing in \"" + s + "\"");
    char c = s[pos];
    if (c == '\'') {
        // The next quote ends the text. There is no escape, so the text itself cannot hold a
        // single quote.
        size_t end = s.find('\'', pos + 1);
        if (end == std::string::npos) return fail(at, "unterminated text in \"" + s + "\"");
        out->kind = Operand::Kind::LITERAL;
        out->literal = Value(s.substr(pos + 1, end - pos - 1));
        pos = end + 1;
    } else if (c == '$') {
        ++pos;
        std::string name = identifier(s, pos);
        int local = _tree.findLocal(name);
        if (local < 0) return fail(at, "unknown local \"$" + name + "\"");
        out->kind = Operand::Kind::LOCAL;
        out->local = local;
        out->literal = _tree.locals[local].initial;  // for its type
    } else if (std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+' || c == '.') {
        const char* begin = s.c_str() + pos;
        char* endInt = nullptr;
        char* endFloat = nullptr;
        // Both readings start at the same place, and the one that gets further decides. For "12"
        // both stop behind the 2, giving an int; for "1.5" strtol stops at the point and strtod
        // behind the 5, giving a double. A lone "-" moves neither and is refused.
        long asLong = std::strtol(begin, &endInt, 10);
        double asDouble = std::strtod(begin, &endFloat);
        if (endFloat == begin) return fail(at, "bad number in \"" + s + "\"");
        out->kind = Operand::Kind::LITERAL;
        if (endInt == endFloat)
            out->literal = Value(static_cast<int>(asLong));
        else
            out->literal = Value(asDouble);
        pos += static_cast<size_t>(endFloat - begin);
    } else if (isIdentStart(c)) {
        std::string first = identifier(s, pos);
        if (first == "true" || first == "false") {
            out->kind = Operand::Kind::LITERAL;
            out->literal = Value(first == "true");
        } else {
            if (pos >= s.size() || s[pos] != '.') return fail(at, "\"" + first + "\" is not instance.member");
            ++pos;
            std::string member = identifier(s, pos);
            // "Self" has the type the tree is written for; other names have the type the workspace
            // holds for that instance name. Only types are settled here, since the agent itself is
            // looked up when the operand is evaluated.
            std::shared_ptr<const AgentType> type = first == "Self" ? _tree.agentType : nullptr;
            if (first != "Self") {
                std::string typeName = _workspace.getInstanceType(first);
                if (typeName.empty()) return fail(at, "unknown instance name \"" + first + "\"");
                type = _workspace.findType(typeName);
            }
            if (!type) return fail(at, "no type for \"" + first + "\"");
            out->instance = first;
            // A parenthesis skips the property lookup, so a method that shares its name with a
            // property can still be reached. Without one, the property wins and a method is the
            // second choice.
            bool call = pos < s.size() && s[pos] == '(';
            std::shared_ptr<const PropertyInfo> property = call ? nullptr : type->findProperty(member);
            if (property) {
                out->kind = Operand::Kind::PROPERTY;
                out->property = property;
            } else {
                std::shared_ptr<const MethodInfo> method = type->findMethod(member);
                if (!method) return fail(at, "type " + type->getName() + " has no member \"" + member + "\"");
                out->kind = Operand::Kind::METHOD;
                out->method = method;
                if (call) {
                    ++pos;
                    skipSpace(s, pos);
                    // An empty list is handled apart, because parseOperand() needs a value and
                    // would refuse the ")".
                    if (pos < s.size() && s[pos] == ')') {
                        ++pos;
                    } else {
                        while (true) {
                            Operand arg;
                            // For "(1, $x)" the first round reads 1 and steps over the comma, the
                            // second skips the space, reads $x and leaves at the ")". A comma
                            // right before ")" is an error, since another value must follow it.
                            if (!parseOperand(at, s, pos, &arg)) return false;
                            out->args.push_back(std::move(arg));
                            skipSpace(s, pos);
                            if (pos < s.size() && s[pos] == ',') {
                                ++pos;
                                continue;
                            }
                            if (pos < s.size() && s[pos] == ')') {
                                ++pos;
                                break;
                            }
                            return fail(at, "\")\" expected in \"" + s + "\"");
                        }
                    }
                }
                // evaluate() indexes the parameter types by argument and relies on equal counts.
                // The check also covers a method named without parentheses, which is accepted only
                // if it takes no arguments.
                if (out->args.size() != method->params.size())
                    return fail(at,
                                member + " takes " + std::to_string(method->params.size()) + " arguments");
                for (size_t i = 0; i < out->args.size(); ++i)
                    if (!fitsType(out->args[i].type, method->params[i]))
                        return fail(at, "argument " + std::to_string(i + 1) + " of " + member + " is not " +
                                            valueTypeName(method->params[i]));
            }
        }
    } else {
        return fail(at, "cannot read \"" + s + "\"");
    }
    // The operand's own part of the source, without surrounding spaces, for use in messages.
    out->text = s.substr(start, pos - start);
    switch (out->kind) {
        case Operand::Kind::LITERAL:
        case Operand::Kind::LOCAL:
            // Works for a local too, because its initial value was copied into the literal above.
            out->type = out->literal.type();
            break;
        case Operand::Kind::PROPERTY:
            out->type = out->property->type;
            break;
        case Operand::Kind::METHOD:
            out->type = out->method->result;
            break;
    }
    return true;
}

bool TreeReader::readStatus(const tinyxml2::XMLElement* e, const char* name, Status fallback, Status* out) {
    const char* text = e->Attribute(name);
    *out = fallback;
    // A missing attribute is not an error and keeps the fallback. Accepting "running" makes
    // polling possible: with onFalse set to it, an action is called again at each step until it
    // returns true.
    if (!text) return true;
    if (std::strcmp(text, "success") == 0)
        *out = Status::SUCCESS;
    else if (std::strcmp(text, "failure") == 0)
        *out = Status::FAILURE;
    else if (std::strcmp(text, "running") == 0)
        *out = Status::RUNNING;
    else
        return fail(e, std::string("\"") + name + "\" is not success, failure or running");
    return true;
}

bool TreeReader::readChildren(const tinyxml2::XMLElement* e, NodeDefinition& node) {
    for (const tinyxml2::XMLElement* c = e->FirstChildElement(); c; c = c->NextSiblingElement()) {
        std::unique_ptr<NodeDefinition> child = readNode(c);
        // The reader already holds the message. The children read so far are freed together with
        // the node.
        if (!child) return false;
        node.children.push_back(std::move(child));
    }
    return true;
}

std::unique_ptr<NodeDefinition> TreeReader::readNode(const tinyxml2::XMLElement* e) {
    const std::string kind = e->Name();
    std::unique_ptr<NodeDefinition> node;
    bool leaf = false;
    if (kind == "sequence" || kind == "selector") {
        node = std::make_unique<SequenceNode>(kind == "selector");
    } else if (kind == "parallel") {
        const char* success = e->Attribute("success");
        const char* failure = e->Attribute("failure");
        // The defaults come from missing attributes: success then needs all children, and failure
        // needs one. Any other word is refused instead of being taken for the default.
        bool successOnOne = success && std::strcmp(success, "one") == 0;
        bool failureOnAll = failure && std::strcmp(failure, "all") == 0;
        if ((success && !successOnOne && std::strcmp(success, "all") != 0) ||
            (failure && !failureOnAll && std::strcmp(failure, "one") != 0)) {
            fail(e, "\"success\" and \"failure\" are \"all\" or \"one\"");
            return nullptr;
        }
        node = std::make_unique<ParallelNode>(successOnOne, failureOnAll);
    } else if (kind == "loop") {
        // Without a count the loop gets -1, which LoopNode treats as forever.
        int count = e->IntAttribute("count", -1);
        node = std::make_unique<LoopNode>(count);
    } else if (kind == "waitFrames") {
        Operand frames;
        if (!readOperand(e, e->Attribute("frames"), &frames)) return nullptr;
        if (frames.type != ValueType::INT && frames.type != ValueType::FLOAT) {
            fail(e, "\"frames\" is not a number");
            return nullptr;
        }
        node = std::make_unique<WaitFramesNode>(std::move(frames));
        leaf = true;
    } else if (kind == "condition") {
        Operand left, right;
        Compare op = Compare::NONE;
        if (const char* check = e->Attribute("check")) {
            if (!readOperand(e, check, &left)) return nullptr;
            if (left.type != ValueType::BOOL) {
                fail(e, "\"check\" is not a bool");
                return nullptr;
            }
        } else {
            // A raw less-than sign has to be escaped in an XML attribute, so each operator also
            // has a spelling in letters.
            static const std::pair<const char*, Compare> kOps[] = {
                {"==", Compare::EQ}, {"!=", Compare::NE}, {"<", Compare::LT},  {"<=", Compare::LE},
                {">", Compare::GT},  {">=", Compare::GE}, {"eq", Compare::EQ}, {"ne", Compare::NE},
                {"lt", Compare::LT}, {"le", Compare::LE}, {"gt", Compare::GT}, {"ge", Compare::GE}};
            const char* opText = e->Attribute("op");
            for (const auto& o : kOps)
                if (opText && std::strcmp(opText, o.first) == 0) op = o.second;
            if (op == Compare::NONE) {
                fail(e, "needs \"check\", or \"left\", \"op\" and \"right\"");
                return nullptr;
            }
            if (!readOperand(e, e->Attribute("left"), &left) ||
                !readOperand(e, e->Attribute("right"), &right))
                return nullptr;
            // Fitting FLOAT serves as the test for a number. Numbers may be mixed and ordered;
            // other types must be the same on both sides and allow equality only, so two strings
            // compare by "==" but not by "lt".
            bool numbers = fitsType(left.type, ValueType::FLOAT) && fitsType(right.type, ValueType::FLOAT);
            if (!numbers && (left.type != right.type || (op != Compare::EQ && op != Compare::NE))) {
                fail(e, std::string("cannot compare ") + valueTypeName(left.type) + " with " +
                            valueTypeName(right.type) + " by \"" + opText + "\"");
                return nullptr;
            }
        }
        node = std::make_unique<ConditionNode>(std::move(left), op, std::move(right));
        leaf = true;
    } else if (kind == "action") {
        Operand call, target;
        if (!readOperand(e, e->Attribute("call"), &call)) return nullptr;
        // A property or a literal does nothing when evaluated as an action, so only methods are
        // accepted.
        if (call.kind != Operand::Kind::METHOD) {
            fail(e, "\"call\" is not a method");
            return nullptr;
        }
        Status onTrue, onFalse, result;
        if (!readStatus(e, "onTrue", Status::SUCCESS, &onTrue) ||
            !readStatus(e, "onFalse", Status::FAILURE, &onFalse) ||
            !readStatus(e, "result", Status::SUCCESS, &result))
            return nullptr;
        bool assigns = e->Attribute("assign") != nullptr;
        if (assigns) {
            if (!readOperand(e, e->Attribute("assign"), &target)) return nullptr;
            // The result type is checked against the target here, so an int result may go to a
            // float local while a string is refused before the tree ever runs.
            if (!target.isAssignable() || !fitsType(call.type, target.type)) {
                fail(e, "\"assign\" cannot take the result");
                return nullptr;
            }
        }
        node = std::make_unique<ActionNode>(std::move(call), onTrue, onFalse, result, assigns,
                                            std::move(target));
        leaf = true;
    } else {
        fail(e, "unknown node");
        return nullptr;
    }
    // A node takes its id before its children do: a sequence of two actions gets 0 and the actions
    // 1 and 2. Handler bodies draw from the same counter, so no two nodes of a tree share a slot.
    node->id = _tree.nodeCount++;
    if (leaf) {
        if (e->FirstChildElement()) {
            fail(e, "takes no child nodes");
            return nullptr;
        }
        return node;
    }
    if (!readChildren(e, *node)) return nullptr;
    // LoopNode ticks children[0] without looking, so exactly one child must be ensured here.
    if (kind == "loop" && node->children.size() != 1) {
        fail(e, "takes one child node");
        return nullptr;
    }
    return node;
}

}  // namespace

std::shared_ptr<TreeDefinition> TreeDefinition::parse(const std::string& text, const std::string& treeName,
                                                      const std::string& source, Workspace& workspace) {
    auto tree = std::make_shared<TreeDefinition>();
    tree->name = treeName;
    TreeReader reader(*tree, workspace);
    // Logs the reason and yields the null result, so each failing check can return it directly.
    // The partly built tree is dropped with the last pointer to it.
    auto report = [&](const std::string& what) {
        log("behaviour tree %s (%s): %s", treeName.c_str(), source.c_str(), what.c_str());
        return nullptr;
    };

    tinyxml2::XMLDocument doc;
    if (doc.Parse(text.c_str(), text.size()) != tinyxml2::XML_SUCCESS)
        return report(std::string("not XML: ") + (doc.ErrorStr() ? doc.ErrorStr() : ""));
    const tinyxml2::XMLElement* root = doc.RootElement();
    if (!root || std::strcmp(root->Name(), "tree") != 0) return report("the root element is not <tree>");
    // The name is optional, but when present it must match the one the tree was asked for.
    if (const char* name = root->Attribute("name"))
        if (treeName != name) return report(std::string("the file holds the tree \"") + name + "\"");

    // The "agent" attribute goes before the type held for the instance name "Self".
    std::string typeName =
        root->Attribute("agent") ? root->Attribute("agent") : workspace.getInstanceType("Self");
    if (typeName.empty())
        return report("no agent type (\"agent\", or a type for the instance name \"Self\")");
    tree->agentType = workspace.findType(typeName);
    if (!tree->agentType) return report("agent type \"" + typeName + "\" is not registered");

    // Locals first: handlers and nodes may name them wherever they stand.
    for (const tinyxml2::XMLElement* e = root->FirstChildElement("local"); e;
         e = e->NextSiblingElement("local")) {
        const char* name = e->Attribute("name");
        const char* type = e->Attribute("type");
        const char* value = e->Attribute("value");
        if (!name || !type)
            return report("line " + std::to_string(e->GetLineNum()) + ": <local> needs name and type");
        Local local;
        local.name = name;
        // The initial value also fixes the local's type, because assign() converts to whatever
        // type the slot holds. Without a "value" the local starts as false, 0 or empty text; a
        // bool is true only for the exact word "true".
        std::string t = type;
        if (t == "bool")
            local.initial = Value(value && std::strcmp(value, "true") == 0);
        else if (t == "int")
            local.initial = Value(value ? std::atoi(value) : 0);
        else if (t == "float")
            local.initial = Value(value ? static_cast<float>(std::atof(value)) : 0.f);
        else if (t == "string")
            local.initial = Value(std::string(value ? value : ""));
        else
            return report("line " + std::to_string(e->GetLineNum()) + ": unknown local type \"" + t + "\"");
        // findLocal() returns the first match, so a second local of that name could never be
        // reached.
        if (tree->findLocal(local.name) >= 0) return report("local \"" + local.name + "\" declared twice");
        tree->locals.push_back(local);
    }

    // The second pass takes handlers and the root in whatever order they stand. Any element that
    // is neither a local nor an event is read as the root node.
    for (const tinyxml2::XMLElement* e = root->FirstChildElement(); e; e = e->NextSiblingElement()) {
        std::string kind = e->Name();
        if (kind == "local") continue;
        if (kind != "event") {
            if (tree->root)
                return report("line " + std::to_string(e->GetLineNum()) + ": a tree has one root node");
            tree->root = reader.readNode(e);
            if (!tree->root) return report(reader.error());
            continue;
        }
        Handler handler;
        const char* name = e->Attribute("name");
        handler.event = name ? name : "";
        handler.info = tree->agentType->findEvent(handler.event);
        std::string at = "line " + std::to_string(e->GetLineNum()) + ": ";
        if (!handler.info)
            return report(at + "type " + tree->agentType->getName() + " has no event \"" + handler.event +
                          "\"");
        // findHandler() would only ever find the first, so a second handler is refused instead of
        // being ignored.
        if (tree->findHandler(handler.event) >= 0)
            return report(at + "a second handler of \"" + handler.event + "\"");
        if (const char* params = e->Attribute("params")) {
            std::string list = params;
            // Commas become spaces and the list is then split at spaces: "$a, $b" turns into two
            // operands. A single target therefore cannot contain a space.
            for (char& c : list)
                if (c == ',') c = ' ';
            size_t pos = 0;
            while (true) {
                skipSpace(list, pos);
                if (pos >= list.size()) break;
                size_t end = list.find(' ', pos);
                std::string one = list.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
                pos = end == std::string::npos ? list.size() : end;
                Operand target;
                if (!reader.readOperand(e, one.c_str(), &target)) return report(reader.error());
                if (!target.isAssignable()) return report(at + "\"" + one + "\" cannot take a parameter");
                handler.params.push_back(std::move(target));
            }
        }
        // Leaving out the parameters is allowed, and the handler then ignores the values of the
        // event. Once one is named, all must be, since they are matched by position.
        if (!handler.params.empty()) {
            if (handler.params.size() != handler.info->params.size())
                return report(at + "\"" + handler.event + "\" has " +
                              std::to_string(handler.info->params.size()) + " parameters");
            // The value flows from the event into the target, so the event's type is the given one
            // and the target's the wanted one.
            for (size_t i = 0; i < handler.params.size(); ++i)
                if (!fitsType(handler.info->params[i], handler.params[i].type))
                    return report(at + "parameter " + std::to_string(i + 1) + " does not fit \"" +
                                  handler.params[i].text + "\"");
        }
        // The body is optional. A handler without one still interrupts the run and stores the
        // parameters, and applyEvent() then leaves the root to run at the next step.
        const tinyxml2::XMLElement* body = e->FirstChildElement();
        if (body) {
            if (body->NextSiblingElement()) return report(at + "an event handler has one node");
            handler.root = reader.readNode(body);
            if (!handler.root) return report(reader.error());
        }
        tree->handlers.push_back(std::move(handler));
    }
    // btexec() ticks the root without testing it, so a tree holding only locals and handlers is
    // not accepted.
    if (!tree->root) return report("no root node");
    return tree;
}

}  // namespace bt
}  // namespace engine
