// A client's place in the pipeline's client list by its id, for the 100,000 session and
// alert rows that each name one: a flat table probed in place, the ids copied into one
// text beside it, rather than a node-based map whose look-ups wander over the heap.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orbisk::outreach {

class ClientIndex {
 public:
  // `ids(i)` is the id of the client at place i. The first of two equal ids wins.
  template <class IdAt>
  ClientIndex(std::size_t count, IdAt ids) {
    const std::size_t slots = std::bit_ceil(std::max<std::size_t>(16, count + count / 2));
    slots_.assign(slots, Slot{});
    mask_ = slots - 1;
    std::size_t bytes = 0;
    for (std::size_t i = 0; i < count; ++i) bytes += std::string_view(ids(i)).size();
    text_.reserve(bytes);
    for (std::size_t i = 0; i < count; ++i) {
      const std::string_view id = ids(i);
      const std::uint64_t h = hashOf(id);
      for (std::size_t at = h & mask_;; at = (at + 1) & mask_) {
        Slot& slot = slots_[at];
        if (slot.place == 0) {
          slot = {static_cast<std::uint32_t>(h >> 32), static_cast<std::uint32_t>(i + 1),
                  static_cast<std::uint32_t>(text_.size()), static_cast<std::uint32_t>(id.size())};
          text_.append(id);
          break;
        }
        if (matches(slot, static_cast<std::uint32_t>(h >> 32), id)) break;
      }
    }
  }

  std::optional<std::size_t> find(std::string_view id) const {
    const std::uint64_t h = hashOf(id);
    const auto tag = static_cast<std::uint32_t>(h >> 32);
    for (std::size_t at = h & mask_;; at = (at + 1) & mask_) {
      const Slot& slot = slots_[at];
      if (slot.place == 0) return std::nullopt;
      if (matches(slot, tag, id)) return slot.place - 1;
    }
  }

 private:
  // The id itself lies in one text beside the table: a look-up reads the slot, then the id.
  struct Slot {
    std::uint32_t tag = 0;               // the upper half of the id's hash: most misses end here
    std::uint32_t place = 0;             // place + 1; 0 for an empty slot
    std::uint32_t offset = 0, size = 0;  // the id in text_
  };

  bool matches(const Slot& slot, std::uint32_t tag, std::string_view id) const {
    return slot.tag == tag && slot.size == id.size() && sameBytes(text_.data() + slot.offset, id.data(), id.size());
  }

  // Ids are a few dozen bytes: compared eight at a time in place, rather than by a call.
  static bool sameBytes(const char* a, const char* b, std::size_t size) {
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
      std::uint64_t x, y;
      std::memcpy(&x, a + i, 8);
      std::memcpy(&y, b + i, 8);
      if (x != y) return false;
    }
    for (; i < size; ++i)
      if (a[i] != b[i]) return false;
    return true;
  }

  // Eight bytes at a time, each word mixed in with a multiplication (ids are short).
  static std::uint64_t hashOf(std::string_view text) {
    constexpr std::uint64_t K = 0x9E3779B97F4A7C15ull;
    std::uint64_t h = text.size() * K;
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
      std::uint64_t word;
      std::memcpy(&word, text.data() + i, 8);
      h = (h ^ word) * K;
      h ^= h >> 29;
    }
    std::uint64_t tail = 0;
    if (i < text.size()) std::memcpy(&tail, text.data() + i, text.size() - i);
    h = (h ^ tail) * K;
    return h ^ (h >> 32);
  }

  std::vector<Slot> slots_;
  std::size_t mask_ = 0;
  std::string text_;
};

}  // namespace orbisk::outreach
