#pragma once
// index_hash_table: a fixed-size open-addressing hash table from a
// non-negative integer key (a partial's index) to a small value, for the
// audio thread: all storage is allocated at construction, lookups and
// insertions never allocate, and there is no removal (the table is cleared
// whole).
//
// The slot count is the requested capacity raised to an odd prime (2048
// gives 2053), so the double-hashing probe sequence
//   slot(i) = ((h mod n) + i * (1 + h mod (n - 1))) mod n,  i = 0 .. n-1
// visits every slot. An insertion that finds every slot occupied fails and
// is counted in failedInsertions.

#include <cstdint>
#include <vector>

template <typename K, typename V> class index_hash_table {
public:
  struct entry {
    unsigned char state = 0; // 0 empty, 1 occupied
    K key{};
    V value{};
  };

  std::vector<entry> slots;
  int failedInsertions = 0;
  // Indices of the occupied slots in insertion order, so that clearing and
  // visiting cost the number of entries, not the table size.
  std::vector<std::uint32_t> occupied;

  explicit index_hash_table(int capacity)
      : slots(PrimeSlotCount(capacity)), n_(static_cast<std::uint32_t>(slots.size())), modN_(FastModConstant(n_)),
        modN1_(FastModConstant(n_ - 1)) {
    occupied.reserve(slots.size());
  }

  int SlotCount() const { return static_cast<int>(slots.size()); }

  // The value stored under key, or null.
  V* Find(K key) {
    const std::uint32_t n = n_;
    const std::uint32_t h = static_cast<std::uint32_t>(key);
    std::uint32_t slot = FastMod(h, modN_, n);
    const std::uint32_t step = 1 + FastMod(h, modN1_, n - 1);
    for (std::uint32_t i = 0; i < n; ++i) {
      entry& e = slots[slot];
      if (e.state == 0) return nullptr;
      if (e.key == key) return &e.value;
      slot += step;
      if (slot >= n) slot -= n;
    }
    return nullptr;
  }

  // Stores value under key in the first free slot of key's probe sequence
  // (the caller makes sure key is absent). Null when the table is full.
  V* Insert(K key, const V& value) {
    const std::uint32_t n = n_;
    const std::uint32_t h = static_cast<std::uint32_t>(key);
    std::uint32_t slot = FastMod(h, modN_, n);
    const std::uint32_t step = 1 + FastMod(h, modN1_, n - 1);
    for (std::uint32_t i = 0; i < n; ++i) {
      entry& e = slots[slot];
      if (e.state != 1) {
        e.state = 1;
        e.key = key;
        e.value = value;
        occupied.push_back(slot); // within the reserved size: never allocates
        return &e.value;
      }
      slot += step;
      if (slot >= n) slot -= n;
    }
    ++failedInsertions;
    return nullptr;
  }

  void Clear() {
    for (std::uint32_t i : occupied) slots[i].state = 0;
    occupied.clear();
  }

  // h mod d without a division (the audio thread computes two per lookup):
  // with c = floor((2^64 - 1)/d) + 1, (c * h mod 2^64) * d / 2^64 is h mod
  // d for every 32-bit h and d (Lemire's method).
  static std::uint64_t FastModConstant(std::uint32_t d) { return UINT64_C(0xFFFFFFFFFFFFFFFF) / d + 1; }
  static std::uint32_t FastMod(std::uint32_t h, std::uint64_t c, std::uint32_t d) {
    const std::uint64_t low = c * h;
    return static_cast<std::uint32_t>((static_cast<unsigned __int128>(low) * d) >> 64);
  }

  // The capacity, made odd (3 below 4), then raised by 2 until prime.
  static int PrimeSlotCount(int capacity) {
    int n = capacity < 4 ? 3 : (capacity % 2 == 0 ? capacity + 1 : capacity);
    for (;; n += 2) {
      bool prime = true;
      for (int d = 3; d * d <= n; d += 2)
        if (n % d == 0) {
          prime = false;
          break;
        }
      if (prime) return n;
    }
  }

private:
  std::uint32_t n_;
  std::uint64_t modN_, modN1_;
};
