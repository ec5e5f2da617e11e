#pragma once

#include <memory>
#include <type_traits>
#include <utility>

// Non-owning reference to a callable, for callbacks that are only called during the call that
// receives them (walks and searches). Unlike std::function it never allocates. The callable must
// outlive the call; lambdas and functions passed as arguments do.
template <class Sig>
class FunctionRef;

template <class R, class... Args>
class FunctionRef<R(Args...)> {
    template <class F>
    using EnableIfCallable = std::enable_if_t<!std::is_same<std::decay_t<F>, FunctionRef>::value &&
                                              std::is_invocable_r<R, F&, Args...>::value>;

public:
    // Functions and function pointers.
    template <class F, class = EnableIfCallable<F>,
              std::enable_if_t<std::is_function<std::remove_pointer_t<std::decay_t<F>>>::value, int> = 0>
    FunctionRef(F&& f) noexcept  // NOLINT: implicit on purpose
        : _call([](Target t, Args... args) -> R {
              return reinterpret_cast<std::decay_t<F>>(t.fn)(std::forward<Args>(args)...);
          }) {
        _target.fn = reinterpret_cast<void (*)()>(static_cast<std::decay_t<F>>(f));
    }

    // Function objects (lambdas, std::function).
    template <class F, class = EnableIfCallable<F>,
              std::enable_if_t<!std::is_function<std::remove_pointer_t<std::decay_t<F>>>::value, long> = 0>
    FunctionRef(F&& f) noexcept  // NOLINT: implicit on purpose
        : _call([](Target t, Args... args) -> R {
              return (*static_cast<std::add_pointer_t<std::remove_reference_t<F>>>(t.obj))(
                  std::forward<Args>(args)...);
          }) {
        _target.obj = const_cast<void*>(static_cast<const void*>(std::addressof(f)));
    }

    R operator()(Args... args) const { return _call(_target, std::forward<Args>(args)...); }

private:
    union Target {
        void* obj;
        void (*fn)();
    };
    Target _target;
    R (*_call)(Target, Args...);
};
