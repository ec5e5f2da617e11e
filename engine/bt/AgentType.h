#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/bt/BehaviorValue.h"

namespace engine {
namespace bt {

class Agent;

// A member property of an agent type, read and written by trees.
struct PropertyInfo {
    std::string name;
    ValueType type = ValueType::VOID;
    std::function<Value(Agent*)> get;
    std::function<void(Agent*, const Value&)> set;  // given a value of `type`
};

// A method trees may call: actions (returning a status or a bool), queries and values. Static
// methods ignore the agent.
struct MethodInfo {
    std::string name;
    ValueType result = ValueType::VOID;
    std::vector<ValueType> params;
    bool isStatic = false;
    std::function<Value(Agent*, const std::vector<Value>&)> call;  // arguments already of `params`
};

// An event that can be fired on agents of the type, with its parameter types.
struct EventInfo {
    std::string name;
    std::vector<ValueType> params;
};

// An agent type as trees see it: a name, a base type and members. Made by Workspace::registerType,
// usually from a Loader.
class AgentType {
public:
    AgentType(std::string name, std::shared_ptr<const AgentType> base);

    const std::string& getName() const { return _name; }
    const AgentType* getBase() const { return _base.get(); }
    // True for this type and the types it derives from.
    bool isA(const std::string& typeName) const;

    // --- properties ----------------------------------------------------------------------------
    template <class A, class T>
    AgentType& addProperty(const std::string& name, T A::*member) {
        using V = ValueArg<T>;
        return addProperty<V>(
            name, [member](Agent* a) { return static_cast<A*>(a)->*member; },
            [member](Agent* a, V v) { static_cast<A*>(a)->*member = v; });
    }
    template <class T>
    AgentType& addProperty(const std::string& name, std::function<T(Agent*)> getter,
                           std::function<void(Agent*, T)> setter) {
        auto info = std::make_shared<PropertyInfo>();
        info->name = name;
        info->type = ValueTraits<T>::type;
        info->get = [getter](Agent* a) { return Value(getter(a)); };
        if (setter) info->set = [setter](Agent* a, const Value& v) { setter(a, ValueTraits<T>::from(v)); };
        _properties[name] = info;
        return *this;
    }

    // --- methods -------------------------------------------------------------------------------
    template <class A, class R, class... Args>
    AgentType& addMethod(const std::string& name, R (A::*method)(Args...)) {
        return addMethod<R, ValueArg<Args>...>(
            name, std::function<R(Agent*, ValueArg<Args>...)>([method](Agent* a, ValueArg<Args>... args) {
                return (static_cast<A*>(a)->*method)(args...);
            }));
    }
    template <class A, class R, class... Args>
    AgentType& addMethod(const std::string& name, R (A::*method)(Args...) const) {
        return addMethod<R, ValueArg<Args>...>(
            name, std::function<R(Agent*, ValueArg<Args>...)>([method](Agent* a, ValueArg<Args>... args) {
                return (static_cast<const A*>(a)->*method)(args...);
            }));
    }
    template <class R, class... Args>
    AgentType& addMethod(const std::string& name, std::function<R(Agent*, Args...)> fn) {
        return addCallable<R, Args...>(name, false, std::move(fn));
    }
    template <class R, class... Args>
    AgentType& addStaticMethod(const std::string& name, R (*fn)(Args...)) {
        return addCallable<R, ValueArg<Args>...>(
            name, true, std::function<R(Agent*, ValueArg<Args>...)>([fn](Agent*, ValueArg<Args>... args) {
                return fn(args...);
            }));
    }

    // --- events --------------------------------------------------------------------------------
    template <class... Args>
    AgentType& addEvent(const std::string& name) {
        auto info = std::make_shared<EventInfo>();
        info->name = name;
        info->params = {ValueTraits<ValueArg<Args>>::type...};
        _events[name] = info;
        return *this;
    }

    // Lookups search this type, then its bases.
    std::shared_ptr<const PropertyInfo> findProperty(const std::string& name) const;
    std::shared_ptr<const MethodInfo> findMethod(const std::string& name) const;
    std::shared_ptr<const EventInfo> findEvent(const std::string& name) const;
    // Whether this type (or a base) has a member of that name.
    bool hasMember(const std::string& name) const;

private:
    template <class R, class... Args, size_t... I>
    static Value invoke(const std::function<R(Agent*, Args...)>& fn, Agent* agent,
                        const std::vector<Value>& args, std::index_sequence<I...>) {
        if constexpr (std::is_void_v<R>) {
            fn(agent, ValueTraits<Args>::from(args[I])...);
            return Value();
        } else {
            return Value(fn(agent, ValueTraits<Args>::from(args[I])...));
        }
    }
    template <class R, class... Args>
    AgentType& addCallable(const std::string& name, bool isStatic, std::function<R(Agent*, Args...)> fn) {
        auto info = std::make_shared<MethodInfo>();
        info->name = name;
        info->result = ValueTraits<R>::type;
        info->params = {ValueTraits<Args>::type...};
        info->isStatic = isStatic;
        info->call = [fn](Agent* agent, const std::vector<Value>& args) {
            return invoke<R, Args...>(fn, agent, args, std::index_sequence_for<Args...>{});
        };
        _methods[name] = info;
        return *this;
    }

    std::string _name;
    std::shared_ptr<const AgentType> _base;
    std::map<std::string, std::shared_ptr<const PropertyInfo>> _properties;
    std::map<std::string, std::shared_ptr<const MethodInfo>> _methods;
    std::map<std::string, std::shared_ptr<const EventInfo>> _events;
};

}  // namespace bt
}  // namespace engine
