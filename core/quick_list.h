/*
 * Keeps elements in one owned heap block with spare room at the end: appends grow the block when
 * it is full, removals close the gap in order, and trimming cuts the block down to the live
 * elements. Growing and trimming move everything into a new block, so pointers, references and
 * spans taken earlier stop being valid. T needs a default constructor, because the whole block is
 * built up front.
 */
#pragma once
// A small growable array list (the pool's list of keys). Not thread safe.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>

template <class T>
class QuickList {
  public:
    QuickList() : QuickList(8) {}
    explicit QuickList(int32_t capacity) {
        if (capacity > 0) {
            buffer = std::make_unique<T[]>(static_cast<size_t>(capacity));
            capacity_ = capacity;
        }
    }

    void Add(const T& item) {
        if (!buffer || size == capacity_) Grow();
        buffer[size++] = item;
    }

    // Takes out the first equal element; later ones close up.
    void Remove(const T& item) {
        if (!buffer) return;
        for (int32_t i = 0; i < size; ++i) {
            if (buffer[i] == item) {
                RemoveAt(i);
                return;
            }
        }
    }

    void RemoveAt(int32_t index) {
        if (!buffer || index < 0 || index >= size) return;
        // With size 5 and index 1, elements 2 to 4 move into slots 1 to 3, and slot 4 is left
        // over.
        std::move(&buffer[index + 1], &buffer[size], &buffer[index]);
        --size;
        // Resets the leftover slot, so that an element owning something lets go of it now.
        buffer[size] = T{};
    }

    // Keeps the block for reuse; old elements live on in it until overwritten or released.
    void Clear() { size = 0; }
    void Release() {
        buffer.reset();
        capacity_ = 0;
        size = 0;
    }

    // Storage cut down to exactly Count elements (dropped when empty).
    void Trim() {
        if (size == 0) {
            Release();
        } else if (size < capacity_) {
            auto fresh = std::make_unique<T[]>(static_cast<size_t>(size));
            std::move(&buffer[0], &buffer[size], &fresh[0]);
            buffer = std::move(fresh);
            capacity_ = size;
        }
    }

    // The trimmed storage itself, not a copy; empty (no data) for an empty list.
    std::span<T> ToArray() {
        Trim();
        return buffer ? std::span<T>(buffer.get(), static_cast<size_t>(size)) : std::span<T>();
    }

    int32_t Count() const { return size; }
    int32_t Capacity() const { return capacity_; }

    T& operator[](int32_t index) { return buffer[Checked(index)]; }
    const T& operator[](int32_t index) const { return buffer[Checked(index)]; }

  private:
    void Grow() {
        // Capacity 0 and capacity 8 both go to 32; from 16 up the capacity doubles.
        int32_t next = capacity_ == 0 ? 32 : std::max(capacity_ * 2, 32);
        auto fresh = std::make_unique<T[]>(static_cast<size_t>(next));
        if (buffer) std::move(&buffer[0], &buffer[size], &fresh[0]);
        buffer = std::move(fresh);
        capacity_ = next;
    }
    size_t Checked(int32_t index) const {
        if (index < 0 || index >= size)
            throw std::out_of_range("QuickList index " + std::to_string(index) + " out of range");
        return static_cast<size_t>(index);
    }

    std::unique_ptr<T[]> buffer;
    int32_t capacity_ = 0;
    int32_t size = 0;
};
