#pragma once
// What every generated table record and table struct is built from: the
// Thrift struct interface, and the list type whose reads are safe on short
// lists (table content is data, so a short list is a content fault that must
// not crash a run).
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace apache::thrift::protocol {
class TProtocol;
}

// The Thrift struct interface. `Write` sits on the base, `Read` and
// `ToString` on the struct interface, as in the Thrift runtimes.
class TAbstractBase {
  public:
    virtual ~TAbstractBase() = default;
    virtual void Write(apache::thrift::protocol::TProtocol& oprot) const = 0;
};

class TBase : public TAbstractBase {
  public:
    virtual std::string ToString() const = 0;
    virtual void Read(apache::thrift::protocol::TProtocol& iprot) = 0;
    // Reads the compact encoding straight from memory within `budget` bytes
    // of memory, or declines (false) and leaves the struct as it was: the
    // bytes are then for Read to judge.
    virtual bool ReadDirect(const uint8_t* data, size_t size, size_t budget) {
        (void)data;
        (void)size;
        (void)budget;
        return false;
    }
};

namespace tables {

// Where the table code logs (one place, so the sink is a one-line change).
void LogError(const std::string& message);

const std::string& EmptyText();

template <class T>
const T& DefaultValue() {
    static const T value{};
    return value;
}

// A table list. Reading past its end logs the field and gives the type's
// default (0, the empty text, a null row) instead of undefined behaviour.
template <class T>
class SafeList {
  public:
    using value_type = T;
    using const_iterator = typename std::vector<T>::const_iterator;
    using iterator = typename std::vector<T>::iterator;

    SafeList() = default;
    explicit SafeList(const char* tag) : tag_(tag) {}
    SafeList(std::vector<T> items, const char* tag = nullptr) : items_(std::move(items)), tag_(tag) {}
    SafeList(std::initializer_list<T> items) : items_(items) {}

    size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    int Count() const { return static_cast<int>(items_.size()); }
    const_iterator begin() const { return items_.begin(); }
    const_iterator end() const { return items_.end(); }
    iterator begin() { return items_.begin(); }
    iterator end() { return items_.end(); }

    template <std::integral I>
    bool InRange(I i) const {
        if constexpr (std::is_signed_v<I>) {
            if (i < 0) return false;
        }
        return static_cast<std::make_unsigned_t<I>>(i) < items_.size();
    }

    template <std::integral I>
    const T& operator[](I i) const {
        if (InRange(i)) return items_[static_cast<size_t>(i)];
        Miss(static_cast<long long>(i));
        return DefaultValue<T>();
    }

    void push_back(T v) { items_.push_back(std::move(v)); }
    const std::vector<T>& items() const { return items_; }
    std::vector<T>& items() { return items_; }
    // "Record.field" of the field that holds this list (for the miss log).
    const char* tag() const { return tag_; }

    friend bool operator==(const SafeList& a, const SafeList& b) { return a.items_ == b.items_; }

  private:
    void Miss(long long i) const {
        LogError("table list index " + std::to_string(i) + " out of range in " +
                 (tag_ ? tag_ : "a table list") + " (" + std::to_string(items_.size()) + " entries)");
    }

    std::vector<T> items_;
    const char* tag_ = nullptr;
};

using I32List = SafeList<int32_t>;
using TextList = SafeList<std::string>;

}  // namespace tables
