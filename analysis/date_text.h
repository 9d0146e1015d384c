// A date as written, kept in the object itself: the 19 characters of a local
// date-time ("2026-12-20T21:30:00") are more than a std::string holds without
// a heap block, and a journal of a million nights keeps two such dates a
// night. Read like a const std::string; a date longer than 22 characters
// (an offset with fractions of a second) goes to the heap.
#pragma once

#include <compare>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace foucault::analysis {

class DateText {
 public:
  static constexpr std::size_t npos = std::string::npos;

  DateText() noexcept { clear_in_place(); }
  DateText(const char* text) : DateText(std::string_view(text)) {}
  DateText(const std::string& text) : DateText(std::string_view(text)) {}
  explicit DateText(std::string_view text) { set(text); }
  DateText(const DateText& other) : DateText(other.view()) {}
  DateText(DateText&& other) noexcept {
    std::memcpy(bytes_, other.bytes_, sizeof bytes_);
    size_ = other.size_;
    other.clear_in_place();
  }
  DateText& operator=(const DateText& other) {
    if (this != &other) *this = DateText(other);
    return *this;
  }
  DateText& operator=(DateText&& other) noexcept {
    if (this != &other) {
      release();
      std::memcpy(bytes_, other.bytes_, sizeof bytes_);
      size_ = other.size_;
      other.clear_in_place();
    }
    return *this;
  }
  ~DateText() { release(); }

  std::string_view view() const noexcept { return {data(), size()}; }
  operator std::string_view() const noexcept { return view(); }
  operator std::string() const { return std::string(view()); }

  const char* data() const noexcept { return on_heap() ? heap().text : bytes_; }
  const char* c_str() const noexcept { return data(); }
  std::size_t size() const noexcept { return on_heap() ? heap().size : size_; }
  std::size_t length() const noexcept { return size(); }
  bool empty() const noexcept { return size() == 0; }
  char operator[](std::size_t at) const noexcept { return data()[at]; }
  const char* begin() const noexcept { return data(); }
  const char* end() const noexcept { return data() + size(); }

  std::string substr(std::size_t at = 0, std::size_t count = npos) const {
    return std::string(view().substr(at, count));
  }
  std::size_t find(std::string_view text, std::size_t at = 0) const noexcept {
    return view().find(text, at);
  }
  std::size_t find(char c, std::size_t at = 0) const noexcept { return view().find(c, at); }
  int compare(std::string_view other) const noexcept { return view().compare(other); }
  int compare(std::size_t at, std::size_t count, std::string_view other) const {
    return view().compare(at, count, other);
  }

  friend bool operator==(const DateText& a, const DateText& b) noexcept {
    return a.view() == b.view();
  }
  friend std::strong_ordering operator<=>(const DateText& a, const DateText& b) noexcept {
    return a.view().compare(b.view()) <=> 0;
  }
  friend std::string operator+(std::string a, const DateText& b) { return a.append(b.view()); }
  friend std::string operator+(const DateText& a, std::string_view b) {
    return std::string(a.view()).append(b);
  }

 private:
  // In place: the characters, a terminating zero and their count in size_.
  // On the heap: a Heap in the first bytes and kOnHeap in size_.
  static constexpr std::size_t kInPlace = 22;
  static constexpr unsigned char kOnHeap = 0xff;
  struct Heap {
    char* text;
    std::size_t size;
  };

  bool on_heap() const noexcept { return size_ == kOnHeap; }
  Heap heap() const noexcept {
    Heap h;
    std::memcpy(&h, bytes_, sizeof h);
    return h;
  }
  void clear_in_place() noexcept {
    bytes_[0] = '\0';
    size_ = 0;
  }
  void set(std::string_view text) {
    if (text.size() <= kInPlace) {
      std::memcpy(bytes_, text.data(), text.size());
      bytes_[text.size()] = '\0';
      size_ = static_cast<unsigned char>(text.size());
      return;
    }
    const Heap h{new char[text.size() + 1], text.size()};
    std::memcpy(h.text, text.data(), text.size());
    h.text[text.size()] = '\0';
    std::memcpy(bytes_, &h, sizeof h);
    size_ = kOnHeap;
  }
  void release() noexcept {
    if (on_heap()) delete[] heap().text;
    clear_in_place();
  }

  alignas(Heap) char bytes_[kInPlace + 1];
  unsigned char size_;
};

static_assert(sizeof(DateText) == 24);

}  // namespace foucault::analysis
