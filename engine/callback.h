#pragma once
// A callable with an identity, so that timers can be replaced and event
// handlers removed by "the same callback made again":
//  - a bound member (object + member function) equals any other bound to the
//    same pair; the object is its most-derived one, so binding through any of
//    its bases or its own type gives one identity;
//  - a plain function (or a lambda without captures converted to one) equals
//    itself;
//  - any other closure gets a fresh identity when it is made, kept by copies.
#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <type_traits>
#include <utility>

namespace eng {

struct CallbackKey {
    enum class Kind : uint8_t { Empty, Member, Function, Closure };
    Kind kind = Kind::Empty;
    const void* object = nullptr;
    unsigned char member[2 * sizeof(void*)] = {};
    uint64_t id = 0;

    friend bool operator==(const CallbackKey& a, const CallbackKey& b) {
        return a.kind == b.kind && a.object == b.object && a.id == b.id &&
               std::memcmp(a.member, b.member, sizeof a.member) == 0;
    }
    size_t Hash() const {
        size_t h = std::hash<const void*>()(object) ^ (std::hash<uint64_t>()(id) * 31) ^ size_t(kind);
        for (unsigned char c : member) h = h * 131 + c;
        return h;
    }
    static uint64_t NextClosureId() {
        static std::atomic<uint64_t> next{1};
        return next++;
    }
};

template <class Sig>
class Callback;

template <class R, class... A>
class Callback<R(A...)> {
  public:
    Callback() = default;
    Callback(std::nullptr_t) {}

    // Plain function: keyed by its address.
    Callback(R (*fn)(A...)) : fn_(fn) {
        if (fn) {
            key_.kind = CallbackKey::Kind::Function;
            key_.object = reinterpret_cast<const void*>(fn);
        }
    }

    // A closure. Lambdas without captures decay to a function pointer so that
    // the same lambda expression keeps one identity.
    template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, Callback> &&
                                                !std::is_pointer_v<std::decay_t<F>> &&
                                                std::is_invocable_r_v<R, F&, A...>>>
    Callback(F&& f) {
        if constexpr (std::is_convertible_v<F, R (*)(A...)> && std::is_empty_v<std::decay_t<F>>) {
            R (*p)(A...) = f;
            *this = Callback(p);
        } else {
            fn_ = std::forward<F>(f);
            key_.kind = CallbackKey::Kind::Closure;
            key_.id = CallbackKey::NextClosureId();
        }
    }

    // Member function of an object: keyed by (object, member).
    template <class T, class M>
    static Callback Bind(T* obj, M member) {
        static_assert(std::is_member_function_pointer_v<M>);
        static_assert(sizeof(M) <= sizeof(CallbackKey::member));
        Callback c;
        c.fn_ = [obj, member](A... args) -> R { return (obj->*member)(std::forward<A>(args)...); };
        c.key_.kind = CallbackKey::Kind::Member;
        if constexpr (std::is_polymorphic_v<T>)
            c.key_.object = obj ? dynamic_cast<const void*>(obj) : nullptr;
        else
            c.key_.object = static_cast<const void*>(obj);
        std::memcpy(c.key_.member, &member, sizeof(M));
        return c;
    }

    R operator()(A... args) const { return fn_(std::forward<A>(args)...); }
    explicit operator bool() const { return static_cast<bool>(fn_); }
    const CallbackKey& Key() const { return key_; }
    // The object a member callback is bound to (null otherwise).
    const void* Target() const { return key_.kind == CallbackKey::Kind::Member ? key_.object : nullptr; }

    friend bool operator==(const Callback& a, const Callback& b) { return a.key_ == b.key_; }

  private:
    std::function<R(A...)> fn_;
    CallbackKey key_;
};

using Action = Callback<void()>;

}  // namespace eng

template <>
struct std::hash<eng::CallbackKey> {
    size_t operator()(const eng::CallbackKey& k) const { return k.Hash(); }
};
