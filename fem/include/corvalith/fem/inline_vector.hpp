// A vector that keeps its first few elements inside itself: the member results
// hold a million short coefficient lists, and a heap block for each would cost
// more than the numbers in it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace corvalith::fem {

/// A sequence of T with room for N elements before it takes heap memory.
template <typename T, std::size_t N>
class InlineVector {
 public:
  using value_type = T;
  using size_type = std::size_t;
  using difference_type = std::ptrdiff_t;
  using reference = T&;
  using const_reference = const T&;
  using pointer = T*;
  using const_pointer = const T*;
  using iterator = T*;
  using const_iterator = const T*;
  using reverse_iterator = std::reverse_iterator<iterator>;
  using const_reverse_iterator = std::reverse_iterator<const_iterator>;

  /// Empty, with no heap memory.
  InlineVector() noexcept {}

  /// The listed elements.
  InlineVector(std::initializer_list<T> values) { append_copies(values.begin(), values.end()); }

  /// count copies of value.
  InlineVector(size_type count, const T& value) { resize(count, value); }

  /// The elements of [first, last).
  template <std::input_iterator It>
  InlineVector(It first, It last) {
    append_copies(first, last);
  }

  /// The elements of a standard vector.
  InlineVector(const std::vector<T>& values) {  // NOLINT(google-explicit-constructor): a drop-in for the vector
    append_copies(values.begin(), values.end());
  }

  InlineVector(const InlineVector& other) { append_copies(other.begin(), other.end()); }

  InlineVector(InlineVector&& other) noexcept { take(std::move(other)); }

  InlineVector& operator=(const InlineVector& other) {
    if (this != &other) {
      clear();
      append_copies(other.begin(), other.end());
    }
    return *this;
  }

  InlineVector& operator=(InlineVector&& other) noexcept {
    if (this != &other) {
      release();
      take(std::move(other));
    }
    return *this;
  }

  InlineVector& operator=(std::initializer_list<T> values) {
    clear();
    append_copies(values.begin(), values.end());
    return *this;
  }

  ~InlineVector() { release(); }

  /// A standard vector with the same elements.
  operator std::vector<T>() const { return std::vector<T>(begin(), end()); }  // NOLINT(google-explicit-constructor)

  [[nodiscard]] size_type size() const noexcept { return size_; }
  [[nodiscard]] bool empty() const noexcept { return size_ == 0; }
  [[nodiscard]] size_type capacity() const noexcept { return on_heap() ? capacity_ : N; }

  T* data() noexcept { return on_heap() ? heap_ : std::launder(reinterpret_cast<T*>(local_)); }
  const T* data() const noexcept { return on_heap() ? heap_ : std::launder(reinterpret_cast<const T*>(local_)); }

  iterator begin() noexcept { return data(); }
  iterator end() noexcept { return data() + size_; }
  const_iterator begin() const noexcept { return data(); }
  const_iterator end() const noexcept { return data() + size_; }
  const_iterator cbegin() const noexcept { return begin(); }
  const_iterator cend() const noexcept { return end(); }
  reverse_iterator rbegin() noexcept { return reverse_iterator(end()); }
  reverse_iterator rend() noexcept { return reverse_iterator(begin()); }
  const_reverse_iterator rbegin() const noexcept { return const_reverse_iterator(end()); }
  const_reverse_iterator rend() const noexcept { return const_reverse_iterator(begin()); }

  T& operator[](size_type i) noexcept { return data()[i]; }
  const T& operator[](size_type i) const noexcept { return data()[i]; }
  T& front() noexcept { return data()[0]; }
  const T& front() const noexcept { return data()[0]; }
  T& back() noexcept { return data()[size_ - 1]; }
  const T& back() const noexcept { return data()[size_ - 1]; }

  /// Room for at least count elements.
  void reserve(size_type count) {
    if (count > capacity()) grow_to(count);
  }

  /// Appends value.
  void push_back(const T& value) { emplace_back(value); }

  /// Appends value.
  void push_back(T&& value) { emplace_back(std::move(value)); }

  /// Appends an element made from args.
  template <typename... Args>
  T& emplace_back(Args&&... args) {
    if (size_ == capacity()) {
      // The new element is made first: args may refer to an element of this vector.
      T made(std::forward<Args>(args)...);
      grow_to(std::max<size_type>(2 * capacity(), size_ + 1));
      ::new (static_cast<void*>(data() + size_)) T(std::move(made));
    } else {
      ::new (static_cast<void*>(data() + size_)) T(std::forward<Args>(args)...);
    }
    return data()[size_++];
  }

  /// Removes the last element.
  void pop_back() noexcept {
    --size_;
    std::destroy_at(data() + size_);
  }

  /// count elements, new ones value-initialised.
  void resize(size_type count) {
    resize_with(count, [](T* at) { ::new (static_cast<void*>(at)) T(); });
  }

  /// count elements, new ones copies of value.
  void resize(size_type count, const T& value) {
    const T copy = value;
    resize_with(count, [&](T* at) { ::new (static_cast<void*>(at)) T(copy); });
  }

  /// Removes every element and keeps the storage.
  void clear() noexcept {
    std::destroy(begin(), end());
    size_ = 0;
  }

  /// The listed elements instead of the present ones.
  void assign(std::initializer_list<T> values) { *this = values; }

  /// The elements of [first, last) instead of the present ones.
  template <std::input_iterator It>
  void assign(It first, It last) {
    clear();
    append_copies(first, last);
  }

  friend bool operator==(const InlineVector& a, const InlineVector& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }

  friend bool operator==(const InlineVector& a, const std::vector<T>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }

 private:
  [[nodiscard]] bool on_heap() const noexcept { return capacity_ > N; }

  template <typename It>
  void append_copies(It first, It last) {
    if constexpr (std::contiguous_iterator<It> && std::is_same_v<std::iter_value_t<It>, T> &&
                  std::is_trivially_copyable_v<T>) {
      // The coefficient lists of a million members are copied in: one pass, without a room check per number.
      const auto count = static_cast<size_type>(last - first);
      reserve(size_ + count);
      T* to = data() + size_;
      const T* from = std::to_address(first);
      for (size_type i = 0; i < count; ++i) to[i] = from[i];
      size_ = static_cast<std::uint32_t>(size_ + count);
    } else {
      if constexpr (std::forward_iterator<It>) reserve(size_ + static_cast<size_type>(std::distance(first, last)));
      for (; first != last; ++first) emplace_back(*first);
    }
  }

  template <typename Make>
  void resize_with(size_type count, Make make) {
    if (count < size_) {
      std::destroy(begin() + count, end());
      size_ = static_cast<std::uint32_t>(count);
      return;
    }
    reserve(count);
    while (size_ < count) {
      make(data() + size_);
      ++size_;
    }
  }

  void grow_to(size_type count) {
    T* fresh = std::allocator<T>{}.allocate(count);
    std::uninitialized_move(begin(), end(), fresh);
    const std::uint32_t kept = size_;
    release();
    heap_ = fresh;
    size_ = kept;
    capacity_ = static_cast<std::uint32_t>(count);
  }

  // Destroys the elements and gives back heap memory; leaves an empty inline vector.
  void release() noexcept {
    std::destroy(begin(), end());
    if (on_heap()) std::allocator<T>{}.deallocate(heap_, capacity_);
    size_ = 0;
    capacity_ = 0;
  }

  // Takes other's elements, other being left empty; this holds none before.
  void take(InlineVector&& other) noexcept {
    if (other.on_heap()) {
      heap_ = other.heap_;
      size_ = other.size_;
      capacity_ = other.capacity_;
      other.size_ = 0;
      other.capacity_ = 0;
      return;
    }
    if constexpr (std::is_trivially_copyable_v<T>) {
      // One fixed-size copy of the whole buffer: a million moved coefficient lists make this hot.
      std::memcpy(local_, other.local_, sizeof(local_));
      size_ = other.size_;
      other.size_ = 0;
      return;
    }
    std::uninitialized_move(other.begin(), other.end(), begin());
    size_ = other.size_;
    other.clear();
  }

  std::uint32_t size_ = 0;
  std::uint32_t capacity_ = 0;  ///< 0 while the elements are inline
  union {
    alignas(T) unsigned char local_[N * sizeof(T)];
    T* heap_;
  };
};

}  // namespace corvalith::fem
